/*
 * Tests the path from spectral features to onset frames: computeNovelty blends level rise and flux
 * into one curve, onsetGateLevel turns decibels into a level, and pickOnsets chooses peaks from
 * the curve using that level. windowMaxima, a sliding maximum, is compared with a plain rescan.
 * Most curves are zero except for a few placed peaks, so each rule (minimum gap, threshold, gate,
 * edges) can be tested apart from the others.
 */
#include "engine/analysis/Onsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace
{
// At 44.1 kHz with 70 ms: minGap 12 frames, mean window 120 frames back and 30 ahead.
constexpr double sr = 44100.0;

// Without rms the level is 1 in every frame, which clears the default gate of 0 and leaves the
// novelty curve to decide.
std::vector<int> pick (const std::vector<float>& novelty, float gateLevel = 0.0f,
                       const std::vector<float>& rms = {})
{
    const auto levels = rms.empty() ? std::vector<float> (novelty.size(), 1.0f) : rms;
    return pickOnsets (novelty, levels, sr, 70.0f, gateLevel, {});
}

std::vector<float> curveWithPeaks (size_t frames, const std::vector<std::pair<int, float>>& peaks)
{
    std::vector<float> novelty (frames, 0.0f);
    for (const auto& [frame, value] : peaks)
        novelty[(size_t) frame] = value;
    return novelty;
}
}

TEST (PickOnsets, PeaksWithinTheMinimumGap)
{
    const struct { const char* name; std::vector<std::pair<int, float>> peaks; std::vector<int> expected; } cases[] {
        { "apart", { { 50, 0.8f }, { 62, 0.8f } }, { 50, 62 } },
        { "later equal stays out", { { 50, 0.8f }, { 61, 0.8f } }, { 50 } },
        { "later lower stays out", { { 50, 0.8f }, { 61, 0.7f } }, { 50 } },
        { "later higher replaces", { { 50, 0.7f }, { 61, 0.8f } }, { 61 } },
        { "rising chain moves forward", { { 50, 0.5f }, { 58, 0.6f }, { 66, 0.7f }, { 74, 0.8f } }, { 74 } },
        // The chain is measured against the replacing peak, not the first.
        { "gap counted from replacement", { { 50, 0.5f }, { 58, 0.6f }, { 68, 0.55f } }, { 58 } },
    };
    // A distance of 12 frames is enough and 11 is not, hence 62 against 61. In the last row frame
    // 68 is 18 from the first peak but only 10 from its replacement at 58, and it is lower, so it
    // stays out.
    for (const auto& c : cases)
        EXPECT_EQ (pick (curveWithPeaks (200, c.peaks)), c.expected) << c.name;
}

TEST (PickOnsets, EqualNeighboursStillCountAsPeak)
{
    auto novelty = curveWithPeaks (200, { { 50, 0.8f }, { 51, 0.8f } });
    // Frame 51 is no higher and lies within the minimum gap, so the plateau yields one onset, at
    // its first frame.
    EXPECT_EQ (pick (novelty), (std::vector<int> { 50 }));

    novelty = curveWithPeaks (200, { { 50, 0.8f }, { 52, 0.9f } });
    EXPECT_EQ (pick (novelty), (std::vector<int> { 52 })); // a higher frame two away rejects 50
}

TEST (PickOnsets, PeakMustStandOutFromItsSurroundings)
{
    // A floor of 0.3 gives a mean near 0.3: a peak needs 1.5 x 0.3 + 0.05 = 0.5.
    std::vector<float> novelty (200, 0.3f);
    novelty[100] = 0.49f;
    EXPECT_TRUE (pick (novelty).empty());
    novelty[100] = 0.6f;
    EXPECT_EQ (pick (novelty), (std::vector<int> { 100 }));
}

TEST (PickOnsets, GateLooksAtTheNextSixFrames)
{
    const auto novelty = curveWithPeaks (200, { { 100, 0.8f } });
    std::vector<float> rms (200, 0.001f);
    // Frames 100 to 105 are the six examined, so the only level above the gate sits in the last of
    // them.
    rms[105] = 0.02f;
    EXPECT_EQ (pick (novelty, 0.01f, rms), (std::vector<int> { 100 }));

    // Frame 105 has to be quiet again, or it would still open the gate.
    rms[105] = 0.001f;
    rms[106] = 0.02f; // seventh frame: outside
    EXPECT_TRUE (pick (novelty, 0.01f, rms).empty());
    // At -100 dB the gate level is 0, so even an rms of 0.001 passes.
    EXPECT_EQ (pick (novelty, onsetGateLevel (-100.0f, 1.0f), rms), (std::vector<int> { 100 }));
}

TEST (PickOnsets, FirstAndLastTwoFramesAreNeverOnsets)
{
    // The peaks are 19 and 18 frames apart, more than the minimum gap of 12, so only their place
    // at the edges can exclude frames 1 and 38.
    const auto novelty = curveWithPeaks (40, { { 1, 0.9f }, { 20, 0.9f }, { 38, 0.9f } });
    EXPECT_EQ (pick (novelty), (std::vector<int> { 20 }));
}

TEST (OnsetGateLevel, DecibelsBelowPeakOrOff)
{
    // 10 to the power -38 / 20 is about 0.01259, taken as a share of the peak 0.5.
    EXPECT_NEAR (onsetGateLevel (-38.0f, 0.5f), 0.5f * 0.012589254f, 1e-7f);
    EXPECT_EQ (onsetGateLevel (-100.0f, 0.5f), 0.0f);
    EXPECT_EQ (onsetGateLevel (-120.0f, 0.5f), 0.0f);
}

TEST (ComputeNovelty, RiseAndFluxEachGiveHalf)
{
    SpectralFeatures features;
    features.rms.assign (300, 0.0f);
    features.flux.assign (300, 0.0f);
    features.centroid.assign (300, 0.0f);
    for (size_t j = 150; j < 300; ++j)
        features.rms[j] = 1.0f;
    // The only flux in the curve, so it is its own local maximum and counts as 1 whatever its
    // size.
    features.flux[150] = 4.0f;

    const auto novelty = computeNovelty (features, 44100.0, {});
    ASSERT_EQ (novelty.size(), 300u);
    EXPECT_FLOAT_EQ (novelty[150], 1.0f); // full rise and the largest local flux
    // The level is compared with two frames back: 151 against 149 still sees the step from 0 to 1,
    // 152 against 150 sees none.
    EXPECT_FLOAT_EQ (novelty[151], 0.5f); // still rising over two frames, no flux
    EXPECT_FLOAT_EQ (novelty[152], 0.0f);
    EXPECT_FLOAT_EQ (novelty[10], 0.0f);
}

TEST (WindowMaxima, EqualsTheLargestOfEveryWindowScannedAnew)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> value (-0.5f, 1.0f);
    for (const int length : { 0, 1, 7, 300 })
        for (const int radius : { 0, 1, 2, 68, 400 })
        {
            std::vector<float> values ((size_t) length);
            for (auto& v : values)
                v = value (random);
            if (length > 3)
                values[3] = std::numeric_limits<float>::quiet_NaN();

            const auto maxima = windowMaxima (values, radius);
            ASSERT_EQ (maxima.size(), values.size());
            for (int j = 0; j < length; ++j)
            {
                float expected = 0.0f; // negatives and NaN never win
                // The order of arguments matters: std::max returns its first argument when the
                // comparison with NaN is false, so expected survives.
                for (int i = std::max (0, j - radius); i <= std::min (length - 1, j + radius); ++i)
                    expected = std::max (expected, values[(size_t) i]);
                ASSERT_EQ (maxima[(size_t) j], expected) << length << " values, radius " << radius << ", at " << j;
            }
        }
}
