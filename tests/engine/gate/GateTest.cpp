/*
 * Checks the rendered two-bar gate loop against closed-form values. Feeding a constant source of 1
 * makes the output equal to the gate's envelope, so the tests can compare samples directly with
 * exponential rise and fall formulas. At 135 BPM and 44.1 kHz the numbers come out whole: a
 * sixteenth is 4900 samples, a bar 78400 and the loop 156800. Other cases replace the constant
 * source with ramps, to see the tiling, or with an empty buffer, to see length and silence alone.
 */
#include "engine/gate/Gate.h"
#include "engine/processor/GateStepMask.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
constexpr double rate = 44100.0;

// Mono on purpose: renderGate still has to return two channels, which the grid test checks.
juce::AudioBuffer<float> constantSource (int samples)
{
    juce::AudioBuffer<float> source (1, samples);
    juce::FloatVectorOperations::fill (source.getWritePointer (0), 1.0f, samples);
    return source;
}

// The default times are the ones the envelope tests turn into 132.3 and 1984.5 samples, so
// changing them here breaks those expectations.
GateSettings settingsFor (int preset, float depth, float attackMs = 3.0f, float releaseMs = 45.0f)
{
    GateSettings settings;
    settings.steps = gatePreset (preset);
    settings.depth = depth;
    settings.attackMs = attackMs;
    settings.releaseMs = releaseMs;
    return settings;
}
} // namespace

TEST (GatePreset, MasksOfEveryPreset)
{
    // Bit n of the mask stands for step n: 18705 = 1 + 16 + 256 + 2048 + 16384, which is steps 0,
    // 4, 8, 11 and 14. Indices outside the presets, 5 and -1, must give an empty mask.
    const std::pair<int, int> cases[] = { { 0, 18705 }, { 1, 21845 }, { 2, 65535 }, { 3, 17476 },
                                          { 4, 65297 }, { 5, 0 },     { -1, 0 } };
    for (const auto& [preset, mask] : cases)
        EXPECT_EQ (GateStepMask::maskOf (gatePreset (preset)), mask) << "preset " << preset;
}

TEST (RenderGate, OnStepsOpenAtTheSixteenthGrid)
{
    // 135 BPM at 44.1 kHz: a sixteenth is 4900 samples; preset 0 opens on steps 0, 4, 8, 11, 14.
    const auto out = renderGate (constantSource (1000), 135.0, rate, settingsFor (0, 1.0f));
    ASSERT_EQ (out.getNumChannels(), 2);
    ASSERT_EQ (out.getNumSamples(), 156800);

    for (int bar = 0; bar < 2; ++bar)
        for (int start : { 19600, 39200, 53900, 68600 })
        {
            // Step 0 is left out of the starts because the checks look back two samples, which
            // would be index -2 in the first bar. Each start is a step number times 4900, for
            // example 11 × 4900 = 53900.
            const int i = start + bar * 78400;
            EXPECT_LT (out.getSample (0, i - 1), out.getSample (0, i - 2)) << i; // still falling
            EXPECT_GT (out.getSample (0, i), out.getSample (0, i - 1)) << i;     // rising from here
        }

    for (int i = 0; i < out.getNumSamples(); i += 997)
        EXPECT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
}

TEST (RenderGate, EnvelopeFollowsTheTimeConstants)
{
    // With preset 0 the first fall runs over steps 1 to 3, samples 4900 to 19599, so the largest
    // offset of 8000 stays inside it.
    const auto out = renderGate (constantSource (500), 135.0, rate, settingsFor (0, 1.0f));
    const double attack = 3.0 * 0.001 * rate;   // 132.3 samples
    const double release = 45.0 * 0.001 * rate; // 1984.5 samples

    // Rise from silence: after k + 1 samples the level is 1 - a^(k+1).
    for (int k : { 0, 10, 131, 600 })
        EXPECT_NEAR (out.getSample (0, k), 1.0 - std::exp (-(k + 1) / attack), 1e-4) << k;

    // Step 1 is off: the fall starts at 4900 from (almost) full level.
    for (int k : { 0, 1984, 8000 })
        EXPECT_NEAR (out.getSample (0, 4900 + k), std::exp (-(k + 1) / release), 1e-4) << k;
}

TEST (RenderGate, DepthSetsTheOffLevel)
{
    for (float depth : { 0.0f, 0.5f, 1.0f })
    {
        const auto out = renderGate (constantSource (500), 135.0, rate, settingsFor (0, depth));
        const double low = 1.0 - depth;
        // End of the off steps 1 to 3: 14700 samples of fall.
        const double settled = low + (1.0 - low) * std::exp (-14700.0 / 1984.5);
        EXPECT_NEAR (out.getSample (0, 19599), settled, 1e-4) << depth;

        if (depth == 0.0f) // every step at full level: only the first rise shapes the gate
        {
            for (int i = 3000; i < out.getNumSamples(); i += 101)
                ASSERT_NEAR (out.getSample (0, i), 1.0f, 1e-5f) << i;
        }
    }
}

TEST (RenderGate, TimesBelowOneSampleAreFloored)
{
    struct Case { float attackMs, releaseMs; double attackSamples, releaseSamples; };
    // The first case has a 22.05-sample attack that is used as it is. In the second, 0.01 ms is
    // 0.441 samples and counts as 1.
    const Case cases[] = { { 0.5f, 45.0f, 22.05, 1984.5 }, { 0.01f, 0.01f, 1.0, 1.0 } };

    for (const auto& c : cases)
    {
        const auto out = renderGate (constantSource (500), 135.0, rate, settingsFor (0, 1.0f, c.attackMs, c.releaseMs));
        EXPECT_NEAR (out.getSample (0, 0), 1.0 - std::exp (-1.0 / c.attackSamples), 1e-5) << c.attackMs;
        // Comparing with the sample just before the step isolates one release step, whatever level
        // the rise had reached.
        EXPECT_NEAR (out.getSample (0, 4900), out.getSample (0, 4899) * std::exp (-1.0 / c.releaseSamples), 1e-5)
            << c.releaseMs;
    }
}

TEST (RenderGate, TilesTheSourceWithHardJoins)
{
    // A fast attack with depth 0 holds the envelope at 1, so the output is the tiled source.
    juce::AudioBuffer<float> stereo (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        // Different slopes and signs per channel reveal swapped or mixed channels, and the drop
        // from 0.999 to 0 marks every join.
        stereo.setSample (0, i, (float) i / 1000.0f);
        stereo.setSample (1, i, -(float) i / 2000.0f);
    }
    juce::AudioBuffer<float> mono (1, 1000);
    mono.copyFrom (0, 0, stereo, 0, 0, 1000);

    for (const auto* source : { &stereo, &mono })
    {
        const auto out = renderGate (*source, 135.0, rate, settingsFor (2, 0.0f, 0.01f));
        ASSERT_EQ (out.getNumSamples(), 156800);
        for (int c = 0; c < 2; ++c)
        {
            // A mono source feeds both outputs, so the right channel is compared with source
            // channel 0.
            const int from = std::min (c, source->getNumChannels() - 1);
            // The first 100 samples are skipped because the one-sample attack still has to climb
            // from 0.
            for (int i = 100; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (c, i), source->getSample (from, i % 1000), 1e-6f) << c << " " << i;
        }
    }
}

TEST (RenderGate, EmptySourceGivesSilenceOfFullLength)
{
    const auto out = renderGate (juce::AudioBuffer<float> (2, 0), 100.0, rate, settingsFor (2, 1.0f));
    ASSERT_EQ (out.getNumChannels(), 2);
    EXPECT_EQ (out.getNumSamples(), (int) (8 * 60.0 / 100.0 * rate));
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}

TEST (RenderGate, TempoIsFlooredAtFortyBpm)
{
    // Eight beats at 40 BPM are 12 seconds, or 529200 samples; at the requested 10 BPM the loop
    // would be four times as long.
    const auto out = renderGate (juce::AudioBuffer<float> (1, 0), 10.0, rate, settingsFor (0, 1.0f));
    EXPECT_EQ (out.getNumSamples(), (int) (8 * 60.0 / 40.0 * rate));
}
