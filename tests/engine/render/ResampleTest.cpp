/*
 * Checks that resampleCubic reads its input at position i * ratio for output i, and what it leaves
 * where the input runs out. Ramps give positions that can be read straight off the values, and a
 * sine checks the interpolation between samples.
 */
#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (ResampleCubic, RampKeepsItsLineAndStopsBeforeTheEnd)
{
    std::vector<float> ramp (10);
    for (int i = 0; i < 10; ++i)
        ramp[(size_t) i] = (float) i;

    const auto same = resampleCubic (ramp.data(), 10, 1.0, 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (same[(size_t) i], (float) i) << i;
    EXPECT_EQ (same[9], 0.0f); // j = count - 1 stops the resampler

    // Output 4 reads position 8; output 5 would read 10, past the end, so the rest stays zero.
    const auto twice = resampleCubic (ramp.data(), 10, 2.0, 10);
    const float expectedTwice[] = { 0, 2, 4, 6, 8, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (twice[(size_t) i], expectedTwice[i]) << i;

    // Interior half-sample positions of a ramp are exact for Catmull-Rom.
    const auto half = resampleCubic (ramp.data(), 10, 0.5, 20);
    // Outputs 1 and 17 sit at 0.5 and 8.5, where the four-point curve needs a neighbour outside
    // the ramp, so the exact check stays between them.
    for (int i = 2; i < 16; ++i)
        EXPECT_NEAR (half[(size_t) i], 0.5f * (float) i, 1.0e-5f) << i;
    for (int i = 18; i < 20; ++i)
        EXPECT_EQ (half[(size_t) i], 0.0f) << i;
}

TEST (ResampleCubic, SineFollowsTheRatio)
{
    const double rate = 44100.0, frequency = 440.0, ratio = 1.5;
    std::vector<float> sine (4410);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);

    const auto out = resampleCubic (sine.data(), (int) sine.size(), ratio, 2000);
    for (int i = 1; i < 2000; ++i)
    {
        const auto expected = std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i * ratio / rate);
        ASSERT_NEAR (out[(size_t) i], expected, 2.0e-4) << i;
    }
}

TEST (ResampleCubic, EmptyAndTinyInputs)
{
    const float one = 0.5f;
    EXPECT_TRUE (resampleCubic (&one, 1, 1.0, 0).empty());
    // Position 0 is already the last sample, so the resampler stops at once and gives silence.
    const auto out = resampleCubic (&one, 1, 1.0, 4);
    EXPECT_EQ (out, std::vector<float> (4, 0.0f));
}
