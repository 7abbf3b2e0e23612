/*
 * Checks the biquad filter by what it does to sines and single samples rather than by its
 * coefficients. Gains are measured at the cutoff and well to either side of it, and two tests fix
 * what reset and a change of coefficients do to the filter.
 */
#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Steady-state amplitude of a biquad's output for a unit sine.
float sineGain (Biquad filter, double sampleRate, double frequency)
{
    // The filter is a copy, so measuring leaves the caller's state as it was. The first half
    // second is skipped because the start-up transient could exceed the steady peak.
    float peak = 0.0f;
    const int n = (int) sampleRate; // one second; the last half is steady
    for (int i = 0; i < n; ++i)
    {
        const auto y = filter.process ((float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
        if (i > n / 2)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

TEST (Biquad, ResetPassesSamplesThrough)
{
    Biquad filter;
    makeLowPass (filter, 44100.0, 1000.0f, 0.707f);
    filter.process (1.0f);
    // Equal output needs both the history cleared and the coefficients back at pass-through;
    // clearing the history alone would leave the low-pass working.
    filter.reset();
    for (float x : { 0.5f, -0.25f, 1.0f, 0.0f, 0.125f })
        EXPECT_EQ (filter.process (x), x);
}

TEST (Biquad, CookbookResponses)
{
    const struct
    {
        bool highPass;
        float cutoff;
        double frequency;
        float expected, tolerance;
    } cases[] = {
        { true, 250.0f, 250.0, 0.7071f, 0.01f },  // -3 dB at the cutoff
        { true, 250.0f, 4000.0, 1.0f, 0.01f },    // pass band
        { true, 250.0f, 25.0, 0.01f, 0.005f },    // 2nd order: -40 dB a decade below
        { false, 1000.0f, 1000.0, 0.7071f, 0.01f },
        { false, 1000.0f, 50.0, 1.0f, 0.01f },
        { false, 1000.0f, 10000.0, 0.01f, 0.01f },
        { true, 2.0f, 10.0, 0.7071f, 0.01f },     // cutoff below 10 Hz becomes 10 Hz
    };
    for (const auto& c : cases)
    {
        Biquad filter;
        (c.highPass ? makeHighPass : makeLowPass) (filter, 44100.0, c.cutoff, 0.707f);
        EXPECT_NEAR (sineGain (filter, 44100.0, c.frequency), c.expected, c.tolerance)
            << (c.highPass ? "high" : "low") << " pass " << c.cutoff << " Hz at " << c.frequency << " Hz";
    }
}

TEST (Biquad, CoefficientsLeaveStateAlone)
{
    Biquad filter;
    // Non-zero values, because a cleared state would otherwise look the same as an untouched one.
    filter.z1 = 0.25f;
    filter.z2 = -0.5f;
    makeHighPass (filter, 48000.0, 300.0f, 0.707f);
    EXPECT_EQ (filter.z1, 0.25f);
    EXPECT_EQ (filter.z2, -0.5f);
}
