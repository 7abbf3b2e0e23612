#include "engine/analysis/Segmentation.h"

#include <gtest/gtest.h>

TEST (SnapToZeroCrossing, NearestSignChangeEarlierFirst)
{
    // Sign changes (x[p - 1] vs x[p]) at p = 3 (up), 7 (down) and 10 (zero then up).
    const std::vector<float> x { -1, -1, -1, 1, 1, 1, 1, -1, -1, 0, 1, 1 };
    const int n = (int) x.size();
    const struct { int index, radius, expected; } cases[] {
        { 5, 2, 3 },   // 3 and 7 both at distance 2: the earlier wins
        { 3, 0, 3 },   // on a crossing
        { 5, 1, 5 },   // none within the radius: the index itself
        { 5, -1, 5 },  // negative radius
        { 9, 1, 10 },  // x[9] == 0 < x[10] counts
        { 40, 3, 10 }, // beyond the end: clamped to 11 first
        { -5, 2, 0 },  // clamped to 0; position 0 never qualifies
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapToZeroCrossing (x.data(), n, c.index, c.radius), c.expected) << c.index << " " << c.radius;
}

namespace
{
// At 44.1 kHz: shortest 3969, longest 19845 samples, radius 176.
const auto limits = makeSegmentLimits ({}, 44100.0);

std::vector<float> alternating (int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (i / 2) % 2 == 0 ? 0.5f : -0.5f; // a crossing every 2 samples
    return x;
}
}

TEST (CutSegment, DerivedLimits)
{
    EXPECT_EQ (limits.minLength, 3969);
    EXPECT_EQ (limits.maxLength, 19845);
    EXPECT_EQ (limits.snapRadius, 176);
}

TEST (CutSegment, TailTrimNeedsThreeConsecutiveQuietFrames)
{
    const int n = 256 * 200;
    const auto x = alternating (n);
    std::vector<float> rms (197, 0.0f);
    for (int f = 10; f < 80; ++f)
        rms[(size_t) f] = 1.0f;
    rms[40] = rms[41] = 0.01f; // two quiet frames, then loud again
    rms[60] = rms[61] = rms[62] = 0.01f;

    const auto segment = cutSegment (x.data(), n, rms, { 10 }, 0, limits);
    ASSERT_TRUE (segment);
    EXPECT_LE (std::abs (segment->start - (256 * 10 - 128)), 2);
    EXPECT_LE (std::abs (segment->end - 256 * 62), 2);
}

TEST (CutSegment, EndsAtNextOnsetOrLongestChop)
{
    const int n = 256 * 400;
    const auto x = alternating (n);
    const std::vector<float> rms (397, 1.0f);

    auto segment = cutSegment (x.data(), n, rms, { 10, 50 }, 0, limits);
    ASSERT_TRUE (segment);
    EXPECT_LE (std::abs (segment->end - 256 * 50), 2);

    segment = cutSegment (x.data(), n, rms, { 10, 300 }, 0, limits);
    ASSERT_TRUE (segment);
    EXPECT_LE (std::abs (segment->end - (segment->start + 19845)), 2);
}

TEST (CutSegment, ShortChopIsExtendedOrDropped)
{
    const auto x = alternating (256 * 100);
    const std::vector<float> rms (97, 1.0f);

    // The next onset 4 frames on: extended to the shortest chop.
    auto segment = cutSegment (x.data(), 256 * 100, rms, { 10, 14 }, 0, limits);
    ASSERT_TRUE (segment);
    EXPECT_EQ (segment->end - segment->start, 3969);

    // Near the end of the file: even the extension leaves fewer than 1984 samples.
    const int n = 256 * 20 + 1800;
    segment = cutSegment (x.data(), n, std::vector<float> (24, 1.0f), { 20 }, 0, limits);
    EXPECT_FALSE (segment);

    const int longer = 256 * 20 + 2200;
    segment = cutSegment (x.data(), longer, std::vector<float> (25, 1.0f), { 20 }, 0, limits);
    ASSERT_TRUE (segment);
    EXPECT_EQ (segment->end, longer);
}
