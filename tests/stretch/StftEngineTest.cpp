#include "stretch/StftEngine.h"

#include "NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
StftEngine makeKaiserEngine (std::size_t frame, std::size_t hop, float scale)
{
    StftEngine engine;
    engine.configure (1, 1, frame, hop + 1, 0, 0);
    engine.setWindow (hop, TaperKind::kaiser);
    engine.reset (scale);
    return engine;
}
} // namespace

TEST (StftEngine, FftSizeRule)
{
    const std::vector<std::pair<std::size_t, std::size_t>> cases {
        { 5292, 6144 }, { 5760, 6144 }, { 11520, 12288 }, { 2646, 3072 }, { 3840, 4096 }, { 1000, 1024 }, { 400, 512 },
        { 448, 512 }, { 100, 128 }, { 65, 128 }, { 64, 64 }, { 5, 8 }, { 1, 4 }, { 10584, 12288 }, { 4800, 5120 },
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ (stftFftSize (n), expected) << "n = " << n;

    // Never below n, a multiple of 4, odd part 1, 3 or 5.
    for (std::size_t n = 1; n <= 20000; ++n)
    {
        auto size = stftFftSize (n);
        ASSERT_GE (size, n);
        ASSERT_EQ (size % 4, 0u);
        while (size % 2 == 0)
            size /= 2;
        ASSERT_TRUE (size == 1 || size == 3 || size == 5) << "n = " << n;
    }
}

TEST (StftEngine, KaiserWindow)
{
    EXPECT_NEAR (kaiserBeta (5292, 1323), 5.7356, 1e-4);
    EXPECT_NEAR (kaiserBeta (2646, 661), 5.7408, 1e-4);

    // The raw taper starts at 1/I0(beta) and peaks at 1 in the middle.
    std::vector<float> raw (5292);
    makeKaiserWindow (raw.data(), raw.size(), 1323);
    EXPECT_NEAR (raw[0], 0.0189f, 1e-4f);
    EXPECT_FLOAT_EQ (raw[2646], 1.0f);

    struct Case
    {
        std::size_t frame, hop, peak;
    };
    for (const auto& c : { Case { 5292, 1323, 2646 }, Case { 5760, 1440, 2880 }, Case { 2646, 661, 1324 } })
    {
        const auto engine = makeKaiserEngine (c.frame, c.hop, 0.1f);
        EXPECT_EQ (engine.analysisPeak, c.peak) << c.frame << "/" << c.hop;
        EXPECT_EQ (engine.synthesisPeak, c.peak) << c.frame << "/" << c.hop;
        EXPECT_EQ (engine.analysisWindow, engine.synthesisWindow);
        for (std::size_t i = 0; i < c.hop; ++i)
        {
            double sum = 0.0;
            for (std::size_t k = i; k < c.frame; k += c.hop)
                sum += engine.synthesisWindow[k] * engine.synthesisWindow[k];
            ASSERT_NEAR (sum, 1.0, 1e-6) << c.frame << "/" << c.hop << " offset " << i;
        }
    }

    // The stored window is the normalised one, not the raw taper.
    const auto engine = makeKaiserEngine (5292, 1323, 0.1f);
    EXPECT_NEAR (engine.synthesisWindow[0], 0.0154f, 1e-4f);
    EXPECT_NEAR (engine.synthesisWindow[2646], 0.8161f, 1e-4f);
}

TEST (StftEngine, RingsAfterResetAndPushing)
{
    auto engine = makeKaiserEngine (400, 100, 0.1f);
    ASSERT_EQ (engine.fftSize, 512u);
    ASSERT_EQ (engine.ringLength, 501u);

    // Every read right after a reset is 0, and so is a slot no frame has reached.
    std::vector<float> out (400);
    engine.pullOutput (0, 0, out.size(), out.data());
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));

    // A push past the end of the ring wraps to its start and leaves the write position alone.
    const auto block = noise (150, 1);
    engine.inputWritePos = 450;
    engine.pushInput (0, 0, block.size(), block.data());
    EXPECT_EQ (engine.inputWritePos, 450u);
    EXPECT_EQ (engine.inputRing[450], block[0]);
    EXPECT_EQ (engine.inputRing[500], block[50]);
    EXPECT_EQ (engine.inputRing[0], block[51]);
    EXPECT_EQ (engine.inputRing[98], block[149]);

    // An analysis with offset hop sees the frame one hop older than offset 0 did.
    const auto history = noise (engine.ringLength, 2);
    engine.inputWritePos = 0;
    engine.pushInput (0, 0, history.size(), history.data());
    engine.inputWritePos = 200;
    engine.analyse (0, 100);
    const std::vector<std::complex<float>> older (engine.spectra);
    engine.inputWritePos = 100;
    engine.analyse (0, 0);
    EXPECT_EQ (engine.spectra, older);
}

// Unchanged spectra of frames one hop apart come back as the input, delayed by the
// frame length, both before and after the first frames have filled the overlap.
TEST (StftEngine, UnchangedSpectraReproduceTheInput)
{
    for (const auto& [frame, hop] : { std::pair<std::size_t, std::size_t> { 400, 100 }, { 5292, 1323 }, { 2646, 661 } })
    {
        auto engine = makeKaiserEngine (frame, hop, 1.0f);
        ASSERT_EQ (engine.frameLength - engine.analysisPeak + engine.synthesisPeak, frame);
        const auto input = noise (8 * frame, 3);
        std::vector<float> output (input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            if (i % hop == 0)
            {
                if (i > 0)
                {
                    engine.pushInput (0, 0, hop, input.data() + i - hop);
                    engine.inputWritePos = (engine.inputWritePos + hop) % engine.ringLength;
                }
                engine.analyse (0, 0);
                engine.synthesise (0);
            }
            engine.pullOutput (0, 0, 1, &output[i]);
            engine.advanceOutput (1);
        }
        float worst = 0.0f;
        for (std::size_t i = 0; i < input.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - (i >= frame ? input[i - frame] : 0.0f)));
        EXPECT_LT (worst, 2e-6f) << frame << "/" << hop;
    }
}

// A frame of zeros (its ring run wrapping or not) analyses to a zero spectrum without
// the transform and says so; one nonzero sample anywhere in the frame is transformed.
TEST (StftEngine, OnlyAFrameOfZerosSkipsTheTransform)
{
    constexpr std::size_t none = ~std::size_t {};
    for (const std::size_t writePos : { std::size_t { 400 }, std::size_t { 123 } })
        for (const std::size_t sample : { none, std::size_t { 0 }, std::size_t { 200 }, std::size_t { 399 } })
        {
            auto engine = makeKaiserEngine (400, 100, 0.1f);
            engine.inputWritePos = writePos;
            const auto start = (writePos + 2 * engine.ringLength - engine.frameLength) % engine.ringLength;
            if (sample != none)
                engine.inputRing[(start + sample) % engine.ringLength] = 1.0f;
            std::vector<std::complex<float>> spectrum (engine.bins, { 7.0f, 7.0f });
            const bool silent = engine.analyse (0, 0, spectrum.data());
            EXPECT_EQ (silent, sample == none) << "sample " << sample << ", write position " << writePos;
            double energy = 0.0;
            for (const auto& v : spectrum)
                energy += std::norm (v);
            if (sample == none)
                EXPECT_EQ (energy, 0.0) << "write position " << writePos;
            else
                EXPECT_GT (energy, 0.0) << "sample " << sample << ", write position " << writePos;
        }
}
