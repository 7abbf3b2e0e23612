/*
 * Pins down the built-in pattern list, first by summary and then step by step. The summary test
 * checks order, names, step counts, value ranges and whether a pattern transposes; the second
 * compares every field of every step with written-out tables. Both address patterns by their
 * position in the list. The steps are data for the renderer, so a changed number here means a
 * changed rhythm, pitch or level in the loop.
 */
#include "engine/loop/Patterns.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (MakePatterns, NamesStepCountsAndPitchMoves)
{
    // The order matters as well as the content, because other tests pick patterns by index, such
    // as 6 for the call and response.
    const struct
    {
        const char* name;
        size_t steps;
        bool pitchMoves;
    } expected[] = {
        { "BOUNCE", 10, false },     { "STUTTER x4", 12, false },      { "STUTTER x8", 16, false },
        { "FOURTH UP", 10, true },   { "FIFTH UP", 10, true },         { "PENTA WALK", 10, true },
        { "CALL & RESPONSE", 10, false }, { "TRIPLET ROLL", 14, false }, { "STOP & GO", 13, true },
    };

    const auto patterns = makePatterns();
    // Asserted, not just expected: a longer list would make the loop read past the end of the
    // table.
    ASSERT_EQ (patterns.size(), std::size (expected));
    for (size_t p = 0; p < patterns.size(); ++p)
    {
        const auto& pattern = patterns[p];
        EXPECT_EQ (pattern.name, juce::String (expected[p].name));
        EXPECT_EQ (pattern.bars, 2) << expected[p].name;
        EXPECT_EQ (pattern.steps.size(), expected[p].steps) << expected[p].name;

        bool moves = false;
        for (const auto& step : pattern.steps)
        {
            // One transposed step is enough to mark the whole pattern as moving; the tolerance
            // treats tiny deviations from 0 as no transposition.
            moves = moves || std::abs (step.semitones) > 0.01f;
            EXPECT_GE (step.beat, 0.0) << expected[p].name;
            // Beat 8 is already the end of a two-bar loop, so a hit there would have no room to
            // sound.
            EXPECT_LT (step.beat, 8.0) << expected[p].name;
            EXPECT_GT (step.velocity, 0.0f) << expected[p].name;
            EXPECT_LE (step.velocity, 1.0f) << expected[p].name;
        }
        EXPECT_EQ (moves, expected[p].pitchMoves) << expected[p].name;
    }
}

TEST (MakePatterns, StepsOfTheIrregularPatterns)
{
    // Mirrors the fields of a pattern step in the order used by the tables below: beat, chop
    // offset, semitones, length in beats, velocity.
    struct Step
    {
        double beat;
        int chop;
        float semitones;
        double length;
        float velocity;
    };
    const auto check = [] (const Pattern& pattern, std::initializer_list<Step> steps)
    {
        // The assertion leaves only this lambda, so a wrong step count skips the element reads for
        // one pattern while the others are still checked.
        ASSERT_EQ (pattern.steps.size(), steps.size()) << pattern.name;
        size_t i = 0;
        for (const auto& want : steps)
        {
            // The index moves on here, so the messages below use i - 1 to name the step being
            // compared.
            const auto& got = pattern.steps[i++];
            EXPECT_DOUBLE_EQ (got.beat, want.beat) << pattern.name << " step " << i - 1;
            EXPECT_EQ (got.chopOffset, want.chop) << pattern.name << " step " << i - 1;
            EXPECT_EQ (got.semitones, want.semitones) << pattern.name << " step " << i - 1;
            EXPECT_DOUBLE_EQ (got.lengthBeats, want.length) << pattern.name << " step " << i - 1;
            EXPECT_EQ (got.velocity, want.velocity) << pattern.name << " step " << i - 1;
        }
    };

    const auto patterns = makePatterns();
    // The base rhythm per bar is 0, 1, 2, 2.75 and 3.5; the second bar repeats it on the next
    // chop.
    check (patterns[0], { { 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 2, 0, 0, 0, 1 }, { 2.75, 0, 0, 0, 1 }, { 3.5, 0, 0, 0, 1 },
                          { 4, 1, 0, 0, 1 }, { 5, 1, 0, 0, 1 }, { 6, 1, 0, 0, 1 }, { 6.75, 1, 0, 0, 1 }, { 7.5, 1, 0, 0, 1 } });
    // Four half-beat hits replace the start of bar two. Their length equals their spacing, so each
    // ends where the next begins.
    check (patterns[1], { { 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 2, 0, 0, 0, 1 }, { 2.75, 0, 0, 0, 1 }, { 3.5, 0, 0, 0, 1 },
                          { 4, 0, 0, 0.5, 1 }, { 4.5, 0, 0, 0.5, 1 }, { 5, 0, 0, 0.5, 1 }, { 5.5, 0, 0, 0.5, 1 },
                          { 6, 0, 0, 0, 1 }, { 6.75, 0, 0, 0, 1 }, { 7.5, 0, 0, 0, 1 } });
    // The same gap is filled with quarter-beat hits, every second one at velocity 0.8.
    check (patterns[2], { { 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 2, 0, 0, 0, 1 }, { 2.75, 0, 0, 0, 1 }, { 3.5, 0, 0, 0, 1 },
                          { 4, 0, 0, 0.25, 1 }, { 4.25, 0, 0, 0.25, 0.8f }, { 4.5, 0, 0, 0.25, 1 }, { 4.75, 0, 0, 0.25, 0.8f },
                          { 5, 0, 0, 0.25, 1 }, { 5.25, 0, 0, 0.25, 0.8f }, { 5.5, 0, 0, 0.25, 1 }, { 5.75, 0, 0, 0.25, 0.8f },
                          { 6, 0, 0, 0, 1 }, { 6.75, 0, 0, 0, 1 }, { 7.5, 0, 0, 0, 1 } });
    // Transposition alternates by step, not by beat, so bar two starts on 5 where bar one started
    // on 0.
    check (patterns[3], { { 0, 0, 0, 0, 1 }, { 1, 0, 5, 0, 1 }, { 2, 0, 0, 0, 1 }, { 2.75, 0, 5, 0, 1 }, { 3.5, 0, 0, 0, 1 },
                          { 4, 0, 5, 0, 1 }, { 5, 0, 0, 0, 1 }, { 6, 0, 5, 0, 1 }, { 6.75, 0, 0, 0, 1 }, { 7.5, 0, 5, 0, 1 } });
    check (patterns[4], { { 0, 0, 0, 0, 1 }, { 1, 1, 0, 0, 0.9f }, { 2, 0, 0, 0, 1 }, { 2.75, 1, 7, 0, 0.9f }, { 3.5, 1, 7, 0, 0.9f },
                          { 4, 0, 0, 0, 1 }, { 5, 1, 0, 0, 0.9f }, { 6, 0, 0, 0, 1 }, { 6.75, 1, 7, 0, 0.9f }, { 7.5, 1, 7, 0, 0.9f } });
    check (patterns[5], { { 0, 0, 0, 0, 1 }, { 1, 0, 3, 0, 1 }, { 2, 0, 5, 0, 1 }, { 2.75, 0, 7, 0, 1 }, { 3.5, 0, 5, 0, 1 },
                          { 4, 0, 3, 0, 1 }, { 5, 0, 0, 0, 1 }, { 6, 0, -2, 0, 1 }, { 6.75, 0, 0, 0, 1 }, { 7.5, 0, 3, 0, 1 } });
    check (patterns[6], { { 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 2, 1, 0, 0, 1 }, { 2.75, 2, 0, 0, 0.9f }, { 3.5, 1, 0, 0, 0.9f },
                          { 4, 0, 0, 0, 1 }, { 5, 0, 0, 0, 1 }, { 6, 1, 0, 0, 1 }, { 6.75, 2, 0, 0, 0.9f }, { 7.5, 1, 0, 0, 0.9f } });
    // The last beat is split into six equal parts. The sixths are written as fractions because
    // they have no exact decimal form.
    check (patterns[7], { { 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 2, 0, 0, 0, 1 }, { 2.75, 0, 0, 0, 1 }, { 3.5, 0, 0, 0, 1 },
                          { 4, 0, 0, 0, 1 }, { 5, 0, 0, 0, 1 }, { 6, 0, 0, 0, 1 },
                          { 7, 0, 0, 1.0 / 6, 0.85f }, { 7 + 1.0 / 6, 0, 0, 1.0 / 6, 1 }, { 7 + 2.0 / 6, 0, 0, 1.0 / 6, 0.85f },
                          { 7 + 3.0 / 6, 0, 0, 1.0 / 6, 1 }, { 7 + 4.0 / 6, 0, 0, 1.0 / 6, 0.85f }, { 7 + 5.0 / 6, 0, 0, 1.0 / 6, 1 } });
    // This list is not sorted by beat: the hits at 0.5 and 1.5 follow the one at 3.5. The
    // comparison goes by index, so that order counts too. No hit starts between 3.5 and 6.
    check (patterns[8], { { 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 1 }, { 2, 0, 0, 0, 1 }, { 2.75, 0, 0, 0, 1 }, { 3.5, 0, 0, 0, 1 },
                          { 0.5, 1, 0, 0, 0.8f }, { 1.5, 1, 0, 0, 0.8f },
                          { 6, 0, 0, 0.25, 1 }, { 6.25, 0, 2, 0.25, 1 }, { 6.5, 0, 4, 0.25, 1 }, { 6.75, 0, 6, 0.25, 1 },
                          { 7, 0, 5, 0, 1 }, { 7.5, 0, 7, 0, 1 } });
}
