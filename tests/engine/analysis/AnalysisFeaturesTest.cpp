#include "engine/analysis/AnalysisFeatures.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SpectralFeatures, FrameCountFollowsHop)
{
    const struct { int samples, frames; } cases[] {
        { 1023, 0 }, { 1024, 1 }, { 1279, 1 }, { 1280, 2 }, { 2048, 5 },
    };
    for (const auto& c : cases)
    {
        const std::vector<float> x ((size_t) c.samples, 0.1f);
        const auto features = computeSpectralFeatures (x.data(), c.samples, 44100.0, {});
        EXPECT_EQ (features.numFrames(), c.frames) << c.samples;
        EXPECT_EQ (features.flux.size(), features.centroid.size());
    }
}

TEST (SpectralFeatures, SineGivesCompensatedRmsAndCentroidAtItsFrequency)
{
    const double sr = 44100.0;
    const double hz = 23.0 * sr / 1024.0; // centred on bin 23
    std::vector<float> x (8192);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * (float) std::sin (2.0 * M_PI * hz * (double) i / sr);

    const auto features = computeSpectralFeatures (x.data(), (int) x.size(), sr, {});
    ASSERT_GT (features.numFrames(), 4);
    for (int j = 0; j < features.numFrames(); ++j)
    {
        EXPECT_NEAR (features.rms[(size_t) j], 0.5f / std::sqrt (2.0f), 0.002f) << j;
        EXPECT_NEAR (features.centroid[(size_t) j], hz, 5.0) << j;
    }
    // A steady tone only rises in the first frame.
    EXPECT_GT (features.flux[0], 0.1f);
    EXPECT_LT (features.flux[3], 0.01f * features.flux[0]);
}

TEST (SpectralFeatures, SilentFrameIsAllZero)
{
    const std::vector<float> x (2048, 0.0f);
    const auto features = computeSpectralFeatures (x.data(), 2048, 48000.0, {});
    for (int j = 0; j < features.numFrames(); ++j)
    {
        EXPECT_EQ (features.flux[(size_t) j], 0.0f);
        EXPECT_EQ (features.rms[(size_t) j], 0.0f);
        EXPECT_EQ (features.centroid[(size_t) j], 0.0f);
    }
}

TEST (SpectralFeatures, CancelIsPolledEvery256FramesAndEmptiesTheLists)
{
    const int frames = 600;
    const std::vector<float> x ((size_t) (1024 + 256 * (frames - 1)), 0.25f);

    int calls = 0;
    auto features = computeSpectralFeatures (x.data(), (int) x.size(), 44100.0, [&] { ++calls; return false; });
    EXPECT_EQ (calls, 3); // before frames 0, 256 and 512
    EXPECT_EQ (features.numFrames(), frames);

    calls = 0;
    features = computeSpectralFeatures (x.data(), (int) x.size(), 44100.0, [&] { return ++calls == 2; });
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (features.numFrames(), 0);
    EXPECT_TRUE (features.flux.empty() && features.centroid.empty());
}
