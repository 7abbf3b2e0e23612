/*
 * Checks the peak overview and the clearing of non-finite samples on buffers small enough to work
 * out by hand.
 */
#include "engine/common/BufferHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST (MakePeakOverview, ShortBufferRepeatsSamples)
{
    juce::AudioBuffer<float> buffer (1, 10);
    // Magnitudes grow from 0.05 to 0.5 with alternating signs, so each sample is recognisable and
    // half of them show that the magnitude is taken.
    for (int i = 0; i < 10; ++i)
        buffer.setSample (0, i, (i % 2 == 0 ? -1.0f : 1.0f) * (float) (i + 1) * 0.05f);

    const auto overview = makePeakOverview (buffer, 48);
    ASSERT_EQ (overview.size(), 48u);
    // With more points than samples, point j shows sample j * 10 / 48, rounded down: points 0 to 4
    // show sample 0, point 5 shows sample 1 and point 47 shows sample 9.
    for (int j = 0; j < 48; ++j)
        EXPECT_FLOAT_EQ (overview[(size_t) j], std::abs (buffer.getSample (0, j * 10 / 48))) << j;
}

TEST (MakePeakOverview, DegenerateInputsGiveZeros)
{
    struct Case
    {
        const char* what;
        int channels, samples, points;
        size_t expectedSize;
    };
    const Case cases[] = {
        { "no points", 1, 100, 0, 1 },
        { "negative points", 1, 100, -4, 1 },
        { "no samples", 2, 0, 5, 5 },
        { "no channels", 0, 0, 3, 3 },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        buffer.clear();
        // The loud sample shows that a point count below 1 gives a single zero and not the peak.
        // An empty buffer has no position to write to.
        if (c.samples > 0)
            buffer.setSample (0, c.samples / 2, 0.8f);

        const auto overview = makePeakOverview (buffer, c.points);
        EXPECT_EQ (overview, std::vector<float> (c.expectedSize, 0.0f)) << c.what;
    }
}

TEST (MakePeakOverview, SpansCoverTheBufferAndTakeThePeakMagnitudeOverChannels)
{
    // 10 samples over 4 points: spans [0,2) [2,5) [5,7) [7,10).
    juce::AudioBuffer<float> buffer (2, 10);
    buffer.clear();
    buffer.setSample (0, 1, 0.1f);
    buffer.setSample (1, 0, -0.3f); // the other channel, and negative
    buffer.setSample (0, 4, -0.5f); // last sample of span 1
    buffer.setSample (1, 5, 0.2f);  // first sample of span 2
    buffer.setSample (0, 9, 0.9f);  // the very last sample

    // Span j starts at j * 10 / 4, rounded down. The result is compared exactly, as peaks are
    // picked and not averaged.
    EXPECT_EQ (makePeakOverview (buffer, 4), (std::vector<float> { 0.3f, 0.5f, 0.2f, 0.9f }));
}

TEST (ZeroNonFinite, ClearsNaNAndInfinitiesInEveryChannelOnly)
{
    const auto inf = std::numeric_limits<float>::infinity();
    // Negative zero, a subnormal and the largest float are all finite, so they must survive beside
    // the values that are cleared.
    const float input[2][6] = {
        { 0.5f, std::numeric_limits<float>::quiet_NaN(), -0.0f, inf, 1.0e-40f, -1.0f },
        { -inf, 0.25f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::signaling_NaN(), 0.0f, 3.0f },
    };
    const float expected[2][6] = {
        { 0.5f, 0.0f, -0.0f, 0.0f, 1.0e-40f, -1.0f },
        { 0.0f, 0.25f, std::numeric_limits<float>::max(), 0.0f, 0.0f, 3.0f },
    };

    juce::AudioBuffer<float> buffer (2, 6);
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, input[channel], 6);

    zeroNonFinite (buffer);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 6; ++i)
        {
            const auto value = buffer.getSample (channel, i);
            EXPECT_EQ (value, expected[channel][i]) << channel << ", " << i;
            // -0.0f == 0.0f holds, so only the sign bit shows whether a negative zero was kept.
            EXPECT_EQ (std::signbit (value), std::signbit (expected[channel][i])) << channel << ", " << i;
        }
}
