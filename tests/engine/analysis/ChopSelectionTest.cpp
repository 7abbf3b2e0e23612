/*
 * Fixes the order in which selectChops returns candidates: best score first, with a chop that
 * resembles a better one held back until the distinct ones are placed, and the list cut at the
 * given maximum. Two chops are similar only if note, length and start are all close. The tests
 * build candidates with chop and identify the results by start sample, so starts within a list
 * must differ.
 */
#include "engine/analysis/ChopSelection.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sr = 44100.0; // similar: length within 1323, start within 22050 samples

ChopInfo chop (int start, int length, float midiNote, float score)
{
    ChopInfo c;
    c.start = start;
    c.end = start + length;
    c.midiNote = midiNote;
    c.score = score;
    return c;
}

std::vector<int> startsOf (const std::vector<ChopInfo>& chops)
{
    std::vector<int> starts;
    for (const auto& c : chops)
        starts.push_back (c.start);
    return starts;
}
}

TEST (SelectChops, SimilarChopsComeAfterAllDistinctOnes)
{
    const std::vector<ChopInfo> candidates {
        chop (0, 10000, 60, 0.5f),
        chop (5000, 10000, 60.3f, 0.9f),
        chop (10000, 10500, 59.8f, 0.7f),
        chop (100000, 10000, 67, 0.6f),
        chop (200000, 10000, -1, 0.4f),
        chop (201000, 10000, -1, 0.3f), // unpitched chops never resemble each other
    };
    // By score, 5000 leads; 10000 (0.5 semitones away) and 0 (0.3 away) resemble it and are held
    // back, then follow in score order, 0.7 before 0.5.
    EXPECT_EQ (startsOf (selectChops (candidates, sr, 16)),
               (std::vector<int> { 5000, 100000, 200000, 201000, 10000, 0 }));
    EXPECT_EQ (startsOf (selectChops (candidates, sr, 3)), (std::vector<int> { 5000, 100000, 200000 }));
    // With five places, the one left after the four distinct chops goes to the better of the two
    // held back.
    EXPECT_EQ (startsOf (selectChops (candidates, sr, 5)), (std::vector<int> { 5000, 100000, 200000, 201000, 10000 }));
}

TEST (SelectChops, SimilarityBoundariesAreExclusive)
{
    // The first row sits just inside all three limits; each later row breaks one condition. The
    // first chop has note 0, so the difference is exactly 0.6f, without rounding.
    const struct { const char* name; ChopInfo second; bool similar; } cases[] {
        { "all close", chop (22049, 11322, 0.59f, 0.5f), true },
        { "note 0.6 apart", chop (1000, 10000, 0.6f, 0.5f), false },
        { "length 1323 apart", chop (1000, 11323, 0.0f, 0.5f), false },
        { "start 22050 apart", chop (22050, 10000, 0.0f, 0.5f), false },
        { "unpitched", chop (1000, 10000, -1.0f, 0.5f), false },
    };
    for (const auto& c : cases)
    {
        // The third chop scores lowest, so it can come second only if the middle one is held back.
        const std::vector<ChopInfo> candidates { chop (0, 10000, 0.0f, 0.9f), c.second, chop (500000, 9000, 40, 0.3f) };
        const auto chosen = startsOf (selectChops (candidates, sr, 16));
        // A similar chop drops behind the distinct third one.
        const auto expected = c.similar ? std::vector<int> { 0, 500000, c.second.start }
                                        : std::vector<int> { 0, c.second.start, 500000 };
        EXPECT_EQ (chosen, expected) << c.name;
    }
}

TEST (SelectChops, AtMostMaxChopsInScoreOrder)
{
    std::vector<ChopInfo> candidates;
    // 7 and 20 share no factor, so i * 7 % 20 takes each value from 0 to 19 once and no scores
    // tie. Notes a semitone apart and starts 50000 samples apart keep the chops distinct.
    for (int i = 0; i < 20; ++i)
        candidates.push_back (chop (i * 50000, 10000, 40.0f + (float) i, (float) ((i * 7) % 20) / 20.0f));

    const auto chosen = selectChops (candidates, sr, 16);
    ASSERT_EQ (chosen.size(), 16u);
    for (size_t i = 1; i < chosen.size(); ++i)
        EXPECT_GT (chosen[i - 1].score, chosen[i].score);
    // The best 16 of the scores 0 / 20 to 19 / 20 end at 4 / 20.
    EXPECT_FLOAT_EQ (chosen.back().score, 4.0f / 20.0f);
    EXPECT_TRUE (selectChops ({}, sr, 16).empty());
}
