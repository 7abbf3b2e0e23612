/*
 * Checks the step from mono to stereo: a dry room copies, a wet one adds reverb and a tail. The
 * tail is a quarter second times the room amount.
 */
#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>

namespace
{
std::vector<float> impulse (int count)
{
    std::vector<float> mono ((size_t) count, 0.0f);
    mono[0] = 0.5f;
    return mono;
}
} // namespace

TEST (ApplyRoom, DryRoomCopiesTheMonoIntoBothChannels)
{
    std::vector<float> mono { 0.1f, -0.2f, 0.3f, 0.4f };
    // 0.001 is small enough to count as dry, so it adds no tail either.
    for (float room : { 0.0f, 0.001f })
    {
        const auto out = applyRoom (mono, 44100.0, room);
        ASSERT_EQ (out.getNumChannels(), 2);
        ASSERT_EQ (out.getNumSamples(), 4);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (out.getSample (c, i), mono[(size_t) i]);
    }
    EXPECT_EQ (applyRoom ({}, 44100.0, 0.0f).getNumSamples(), 0);
}

TEST (ApplyRoom, WetRoomAddsATailAndReverb)
{
    const auto out = applyRoom (impulse (1000), 44100.0, 1.0f);
    ASSERT_EQ (out.getNumSamples(), 1000 + 11025);

    // JUCE's reverb doubles its dry path; the levels apply from the first sample.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    float tail = 0.0f;
    for (int i = 1000; i < out.getNumSamples(); ++i)
        tail = std::max (tail, std::abs (out.getSample (1, i)));
    EXPECT_GT (tail, 1.0e-4f);

    // Half of a quarter second at 48 kHz: 0.5 * 12000 = 6000 samples.
    EXPECT_EQ (applyRoom (impulse (100), 48000.0, 0.5f).getNumSamples(), 100 + 6000);
}
