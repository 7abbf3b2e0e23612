/*
 * Pins the arithmetic of the level helpers: linear fades at both ends, peak normalisation to a
 * decibel level, and the search for the first loud sample. Each test builds a small buffer whose
 * right answers can be worked out by hand, then checks chosen samples or the peak. Fade ends and
 * silence are compared exactly, scaled values within a small tolerance.
 */
#include "tests/engine/BufferChecks.h"

#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
// 10^(-1/20), the linear gain of -1 dB.
const float minusOneDecibel = 0.891251f;
} // namespace

TEST (ApplyFades, RampsAreCappedAtHalfAndEndsAreExact)
{
    // 2 ms at 44.1 kHz is 88 samples; 100 samples cap both ramps at 50.
    std::vector<float> samples (100, 1.0f);
    applyFades (samples.data(), 100, 44100.0, 2.0f, 2.0f);
    EXPECT_EQ (samples[0], 0.0f);
    EXPECT_FLOAT_EQ (samples[25], 0.5f);
    EXPECT_FLOAT_EQ (samples[49], 49.0f / 50.0f);
    EXPECT_EQ (samples[50], 49.0f / 50.0f); // fade-out's i = 49
    // Sample 74 is 25 steps before the last one, 99, so the 50-sample fade-out gives 25/50.
    EXPECT_FLOAT_EQ (samples[74], 25.0f / 50.0f);
    EXPECT_EQ (samples[99], 0.0f);

    // Uncapped: 2 ms in (88) and 8 ms out (352) of 1000 samples.
    std::vector<float> longer (1000, 1.0f);
    applyFades (longer.data(), 1000, 44100.0, 2.0f, 8.0f);
    EXPECT_EQ (longer[0], 0.0f);
    EXPECT_FLOAT_EQ (longer[44], 0.5f);
    EXPECT_EQ (longer[88], 1.0f);
    EXPECT_EQ (longer[1000 - 1 - 352], 1.0f);
    EXPECT_FLOAT_EQ (longer[1000 - 1 - 176], 0.5f);
    EXPECT_EQ (longer[999], 0.0f);

    // A single sample has no room for a ramp and is kept.
    float single = 1.0f;
    // Half of one sample is 0 in whole numbers, so the cap leaves both ramps empty; a one-sample
    // ramp would start at gain 0 and mute it.
    applyFades (&single, 1, 44100.0, 2.0f, 8.0f);
    EXPECT_EQ (single, 1.0f);
}

TEST (NormaliseToDecibels, PeakLandsOnTheLevel)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.25f);
    buffer.setSample (1, 40, -0.5f);
    // The peak is 0.5, in channel 1, so one gain of 0.891251 / 0.5, about 1.78, goes to both
    // channels and keeps their balance.
    normaliseToDecibels (buffer, -1.0f);
    EXPECT_NEAR (buffer.getSample (1, 40), -minusOneDecibel, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, 3), minusOneDecibel / 2.0f, 1.0e-6f);

    normaliseToDecibels (buffer, -120.0f); // -100 dB and below mean silence
    EXPECT_EQ (absolutePeak (buffer), 0.0f);
}

TEST (NormaliseToDecibels, NearSilenceIsLeftAlone)
{
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 5, 1.0e-6f);
    buffer.setSample (1, 6, -5.0e-7f);
    normaliseToDecibels (buffer, -1.0f);
    EXPECT_EQ (buffer.getSample (0, 5), 1.0e-6f);
    EXPECT_EQ (buffer.getSample (1, 6), -5.0e-7f);
}

TEST (NormaliseToDecibels, NonFiniteSamplesBecomeZero)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        juce::AudioBuffer<float> buffer (2, 1000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1000; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) i));
        // Placed where a vector peak scan would miss a NaN.
        for (int position : { 0, 7, 333, 999 })
            buffer.setSample (position % 2, position, bad);

        normaliseToDecibels (buffer, -1.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1000; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << bad << " at " << c << ", " << i;
        EXPECT_EQ (buffer.getSample (1, 7), 0.0f);
        // The good samples still reach -1 dB, so a bad value can't count towards the peak: an
        // infinite one would push the gain to 0.
        EXPECT_NEAR (absolutePeak (buffer), minusOneDecibel, 1.0e-6f) << bad;
    }
}

TEST (FirstLoudSample, LooksOnlyAtChannelZeroAgainstTheOverallPeak)
{
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    EXPECT_EQ (firstLoudSample (buffer), 0); // silent

    buffer.setSample (1, 100, 1.0f);
    EXPECT_EQ (firstLoudSample (buffer), 0); // loud only in channel 1

    buffer.setSample (0, 200, 0.2f);  // exactly 0.2 x peak does not count
    // Channel 1 already sets the overall peak at 1.0 and so the threshold at 0.2; this is the
    // first sample of channel 0 above it.
    buffer.setSample (0, 300, 0.21f);
    buffer.setSample (0, 500, 1.0f);
    EXPECT_EQ (firstLoudSample (buffer), 300);

    EXPECT_EQ (firstLoudSample (juce::AudioBuffer<float> (2, 0)), 0);
}
