#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>

TEST (ScaleIntervals, CountsAndUnknownValuesAreChromatic)
{
    const struct { int scale, count, last; } cases[] = {
        { minorPentatonic, 5, 10 }, { majorPentatonic, 5, 9 }, { naturalMinor, 7, 10 },
        { major, 7, 11 },           { chromatic, 12, 11 },     { 9, 12, 11 }, { -1, 12, 11 },
    };
    for (const auto& c : cases)
    {
        int count = 0;
        const int* table = scaleIntervals (c.scale, count);
        EXPECT_EQ (count, c.count) << c.scale;
        EXPECT_EQ (table[0], 0) << c.scale;
        EXPECT_EQ (table[count - 1], c.last) << c.scale;
    }
}

TEST (SnapToScale, LandsOnTheNearestScaleNote)
{
    const struct
    {
        float note, semitones;
        int root, scale;
        float expected;
    } cases[] = {
        { 60.4f, 5.0f, 0, minorPentatonic, 4.6f },   // 65.4 -> F
        { 61.0f, 0.0f, 0, majorPentatonic, -1.0f },  // tie between 60 and 62: lower wins
        { 60.5f, 0.0f, 0, chromatic, -0.5f },        // chromatic halves go down
        { 60.6f, 0.0f, 0, chromatic, 0.4f },
        { 64.0f, 0.0f, 0, naturalMinor, -1.0f },     // E is not in C minor: Eb and F tie
        { 64.2f, 0.0f, 0, major, -0.2f },
        { 64.2f, 0.0f, 0, 7, -0.2f },                // unknown scale = chromatic
        { 61.0f, 0.0f, 9, minorPentatonic, -1.0f },  // A minor penta: 60 (C) and 62 (D); tie -> C
        { 66.0f, 0.0f, 2, majorPentatonic, 0.0f },   // F# is in D major penta
        { 3.0f, -12.0f, 0, minorPentatonic, -12.0f }, // target -9 = pitch class 3, below zero
        { 1.0f, -12.0f, 0, major, -13.0f },          // -11 is a C#: C (-12) and D (-10) tie
        { 1.0f, -12.5f, 0, minorPentatonic, -13.0f }, // -11.5: C (-12) beats -9 and -14
        { -1.0f, 5.0f, 0, minorPentatonic, 5.0f },   // unpitched chop
        { 60.4f, 5.0f, -1, minorPentatonic, 5.0f },  // no key
    };
    for (const auto& c : cases)
        EXPECT_NEAR (snapToScale (c.note, c.semitones, c.root, c.scale), c.expected, 1.0e-4f)
            << c.note << " + " << c.semitones << " root " << c.root << " scale " << c.scale;
}
