/*
 * Pins down computeSpectralFeatures, which cuts a signal into 1024-sample frames 256 samples apart
 * and returns flux, rms and centroid lists with one entry per frame. Frame counts, a steady sine
 * and silence fix the values themselves. The later tests fix control flow: when the cancel
 * callback is polled, what a cancelled run returns, and that a WorkerPool changes nothing in the
 * results. Flux compares a frame with the one before it, so work split into blocks must still look
 * back across a block edge.
 */
#include "engine/analysis/AnalysisFeatures.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>

TEST (SpectralFeatures, FrameCountFollowsHop)
{
    // From 1024 samples up the count is (samples - 1024) / 256 + 1, rounded down: 1279 leaves 255
    // spare samples and stays at one frame, 1280 completes a second.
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
        // The expected level is that of the plain sine, 0.5 / sqrt (2) or about 0.354, so any loss
        // from windowing the frame must already be made good.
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
        // Exact zero also rules out NaN from dividing by an empty spectrum's sum, since NaN never
        // compares equal.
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
    // The second poll comes before frame 256, so 256 frames could already be done; they are
    // discarded rather than returned as a partial result.
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (features.numFrames(), 0);
    EXPECT_TRUE (features.flux.empty() && features.centroid.empty());
}

TEST (SpectralFeatures, BlocksAndPoolsGiveTheFeaturesOfOnePass)
{
    // Noise bursts whose flux depends on the frame before, across block edges and
    // rounds of blocks.
    std::vector<float> x (1024 + 256 * 1800);
    juce::Random random (7);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i / 3000) % 3 == 0 ? 0.0f : random.nextFloat() - 0.5f;

    const auto serial = computeSpectralFeatures (x.data(), (int) x.size(), 44100.0, {});

    // The first frame of a block rises from the frame before it, as in one pass: here
    // it is the second frame of a recording that starts one frame earlier.
    for (const int blockStart : { 512, 768, 1536 })
    {
        // 1280 samples make exactly two frames, and the second covers the same samples as frame
        // blockStart of the full run.
        const auto twoFrames = computeSpectralFeatures (x.data() + 256 * (blockStart - 1), 1024 + 256, 44100.0, {});
        ASSERT_EQ (twoFrames.numFrames(), 2);
        // Rules out a comparison of zero with zero, which would pass even if the look-back were
        // lost.
        EXPECT_GT (serial.flux[(size_t) blockStart], 0.0f) << blockStart;
        EXPECT_EQ (serial.flux[(size_t) blockStart], twoFrames.flux[1]) << blockStart;
    }
    for (const int workers : { 1, 3 })
    {
        WorkerPool pool (workers);
        // One frame either side of a full block, then 1025 (four blocks and one frame) and 1801
        // (seven blocks and nine frames, hence 8 polls).
        for (const int frames : { 255, 256, 257, 1025, 1801 })
        {
            const int samples = 1024 + 256 * (frames - 1);
            int calls = 0;
            const auto pooled = computeSpectralFeatures (x.data(), samples, 44100.0, [&] { ++calls; return false; }, &pool);
            EXPECT_EQ (calls, (frames + 255) / 256) << workers << " workers, " << frames << " frames";
            ASSERT_EQ (pooled.numFrames(), frames);
            // A frame depends on its own samples and the frame before, so a shorter recording must
            // reproduce the start of the long serial run.
            const auto firstFrames = [frames] (const std::vector<float>& v) { return std::vector<float> (v.begin(), v.begin() + frames); };
            EXPECT_EQ (pooled.flux, firstFrames (serial.flux)) << workers << " workers, " << frames << " frames";
            EXPECT_EQ (pooled.rms, firstFrames (serial.rms));
            EXPECT_EQ (pooled.centroid, firstFrames (serial.centroid));
        }
    }
}
