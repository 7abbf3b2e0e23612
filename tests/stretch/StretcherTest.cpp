#include "stretch/Stretcher.h"

#include "NoiseSignal.h"
#include "ToneMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <xmmintrin.h>

namespace
{
std::vector<float> run (SpectralStretcher& stretcher, const std::vector<float>& input, std::size_t outputCount)
{
    std::vector<float> output (outputCount, -1.0f);
    const float* in = input.data();
    float* out = output.data();
    stretcher.process (&in, static_cast<int> (input.size()), &out, static_cast<int> (outputCount));
    return output;
}
} // namespace

TEST (SpectralStretcher, FrameSettingsPerSampleRate)
{
    struct Case
    {
        int frame, hop;
        std::size_t fftSize;
    };
    for (const auto& c : { Case { 5292, 1323, 6144 }, Case { 5760, 1440, 6144 }, Case { 10584, 2646, 12288 }, Case { 11520, 2880, 12288 } })
    {
        SpectralStretcher stretcher;
        stretcher.configure (1, c.frame, c.hop, false);
        EXPECT_EQ (stretcher.framing().fftSize, c.fftSize) << c.frame;
        EXPECT_EQ (stretcher.framing().bins, c.fftSize / 2) << c.frame;
        EXPECT_EQ (stretcher.framing().ringLength, static_cast<std::size_t> (c.frame + c.hop + 1)) << c.frame;
        EXPECT_EQ (stretcher.latencySamples(), c.frame) << c.frame;
        stretcher.configure (1, c.frame, c.hop, true);
        EXPECT_EQ (stretcher.latencySamples(), c.frame + c.hop) << c.frame;
    }
}

TEST (SpectralStretcher, HarmonicLimitFollowsTheFactor)
{
    SpectralStretcher stretcher;
    stretcher.configure (1, 5292, 1323, false);
    EXPECT_FLOAT_EQ (stretcher.harmonicLimitFraction(), 0.5f);
    stretcher.setTransposition (2.0f, 0.2f);
    EXPECT_FLOAT_EQ (stretcher.harmonicLimitFraction(), 0.2f / std::sqrt (2.0f));
    stretcher.setTransposition (2.0f, 0.0f);
    EXPECT_FLOAT_EQ (stretcher.harmonicLimitFraction(), 1.0f);
    stretcher.setTransposition (2.0f, -1.0f);
    EXPECT_FLOAT_EQ (stretcher.harmonicLimitFraction(), 1.0f);
}

// With a factor of 1 the first block starts at sample 0 and the output is the
// input delayed by the latency, in one call or in uneven ones.
TEST (SpectralStretcher, FactorOneIsTheInputDelayed)
{
    for (const bool chunked : { false, true })
    {
        SpectralStretcher stretcher;
        stretcher.configure (1, 5292, 1323, false);
        const int latency = stretcher.latencySamples();
        const auto x = noise (20000, 4);
        std::vector<float> input (x);
        input.resize (x.size() + static_cast<std::size_t> (latency), 0.0f);

        std::vector<float> output;
        if (chunked)
        {
            // Calls of 1323 samples keep the block grid and the input positions.
            for (std::size_t start = 0; start < input.size(); start += 1323)
            {
                const std::vector<float> piece (input.begin() + static_cast<long> (start),
                                                input.begin() + static_cast<long> (std::min (start + 1323, input.size())));
                const auto out = run (stretcher, piece, piece.size());
                output.insert (output.end(), out.begin(), out.end());
            }
        }
        else
        {
            output = run (stretcher, input, input.size());
        }

        float worst = 0.0f;
        for (std::size_t i = 0; i < x.size(); ++i)
            worst = std::max (worst, std::abs (output[i + static_cast<std::size_t> (latency)] - x[i]));
        EXPECT_LT (worst, 5e-6f) << (chunked ? "chunked" : "one call");
    }
}

// Once two frames of silence have passed, a silent call bypasses the engine and
// copies its input (repeated to fill a longer output, zeros for no input); any
// sound, however faint, is processed again and comes out delayed.
TEST (SpectralStretcher, SilenceBypassCopiesOnlySilence)
{
    std::vector<float> ramp (50);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 1e-10f * static_cast<float> (i);
    struct Case
    {
        const char* what;
        std::vector<float> input;
        std::size_t outputCount;
        bool copied;
    };
    const Case cases[] = {
        { "digital silence", std::vector<float> (100, 0.0f), 100, true },
        { "energy below 1e-15, repeated", ramp, 120, true },
        { "no input", {}, 10, true },
        { "a tone at -80 dBFS", sine (4410.0, 44100.0, 100, 1e-4f), 100, false },
        { "noise", noise (100, 6), 100, false },
    };

    for (const auto& c : cases)
    {
        SpectralStretcher stretcher;
        stretcher.configure (1, 400, 100, false);
        stretcher.setTransposition (1.5f, 0.0f);
        // The first silent call is processed, and counts towards the bypass.
        const std::vector<float> zeros (800, 0.0f);
        const auto first = run (stretcher, zeros, zeros.size());
        ASSERT_TRUE (std::all_of (first.begin(), first.end(), [] (float v) { return v == 0.0f; }));

        const auto output = run (stretcher, c.input, c.outputCount);
        std::vector<float> copy (c.outputCount, 0.0f);
        for (std::size_t i = 0; i < copy.size() && ! c.input.empty(); ++i)
            copy[i] = c.input[i % c.input.size()];
        EXPECT_EQ (output == copy, c.copied) << c.what;
    }
}

// Squeezing or stretching time keeps the pitch of a steady tone, whether each
// block's input advance is off the hop by a half, a quarter or twice as much.
TEST (SpectralStretcher, TimeStretchKeepsThePitch)
{
    const double rate = 44100.0;
    const int count = 44100;
    for (const double frequency : { 110.0, 441.0, 3000.0 })
        for (const double outputPerInput : { 0.5, 0.75, 1.5, 2.0 })
        {
            SpectralStretcher stretcher;
            stretcher.configure (1, 5292, 1323, false);
            const auto output = run (stretcher, sine (frequency, rate, count), static_cast<std::size_t> (count * outputPerInput));
            const auto n = output.size();
            EXPECT_LT (std::abs (cents (measureFrequency (output, n / 4, 3 * n / 4, rate, frequency), frequency)), 0.25)
                << frequency << " Hz, " << outputPerInput << " output samples per input sample";
        }
}

// A fresh stretcher divides its first outputs by the window products of the
// frames that reached them plus a tenth of the rest, so its first frame is not
// faded in the way a stream is after a frame of silence; from the first sample
// that every frame covers on, both give the same samples.
TEST (SpectralStretcher, AFreshStreamStartsWithoutTheFadeOfASilenceBefore)
{
    const int frame = 5292, hop = 1323;
    const auto tone = sine (441.0, 44100.0, 3 * frame);
    const auto start = [&tone] (bool afterSilence)
    {
        SpectralStretcher stretcher;
        stretcher.configure (1, frame, hop, false);
        stretcher.setTransposition (1.5f, 0.0f);
        if (afterSilence)
            run (stretcher, std::vector<float> (static_cast<std::size_t> (frame), 0.0f), static_cast<std::size_t> (frame));
        return run (stretcher, tone, tone.size());
    };
    const auto fresh = start (false);
    const auto afterSilence = start (true);

    // The second hop holds what the shifted frames smear ahead of the tone.
    const auto secondHop = [] (const std::vector<float>& x) { return rms (x.data() + hop, static_cast<std::size_t> (hop)); };
    ASSERT_GT (secondHop (afterSilence), 0.0);
    EXPECT_GT (secondHop (fresh) / secondHop (afterSilence), 1.25);
    EXPECT_TRUE (std::equal (fresh.begin() + frame - hop, fresh.end(), afterSilence.begin() + frame - hop));
}

// process runs with denormals flushed and hands the caller's floating-point mode
// back unchanged.
TEST (SpectralStretcher, ProcessLeavesTheCallersFloatModeAlone)
{
    SpectralStretcher stretcher;
    stretcher.configure (1, 5292, 1323, false);
    stretcher.setTransposition (1.5f, 0.18f);
    const auto input = noise (20000, 8);
    const auto callerMode = _mm_getcsr();
    run (stretcher, input, input.size());
    EXPECT_EQ (_mm_getcsr(), callerMode);
}

// Blocks settled side by side in one call give the same bits as blocks settled one
// per call, and as the general multi-channel path does for channel 0 when channel 1
// is silent. The input has a gap of silence longer than a frame in the middle. The
// cases cover shifts up and down, sources just above bin 0 (a factor just below 1)
// and a phase-alignment spacing K of 9 (a hop of an eighth of the frame).
TEST (SpectralStretcher, BatchedBlocksGiveTheBitsOfBlocksAlone)
{
    auto input = noise (60000, 12);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * input[i] + 0.4f * static_cast<float> (std::sin (0.031 * static_cast<double> (i)));
    std::fill (input.begin() + 25000, input.begin() + 33000, 0.0f);

    struct Case
    {
        float factor;
        int hop;
    };
    for (const auto [factor, hop] : { Case { 1.4983f, 1323 }, Case { 0.5f, 1323 }, Case { 0.99f, 1323 }, Case { 0.5f, 661 } })
    {
        const auto fresh = [factor = factor, hop = hop] (int channels)
        {
            auto stretcher = std::make_unique<SpectralStretcher>();
            stretcher->configure (channels, 5292, hop, false);
            stretcher->setTransposition (factor, 8000.0f / 44100.0f);
            return stretcher;
        };

        auto batched = fresh (1);
        const auto together = run (*batched, input, input.size());

        auto single = fresh (1);
        std::vector<float> alone;
        const auto step = static_cast<std::size_t> (hop);
        for (std::size_t start = 0; start < input.size(); start += step)
        {
            const std::vector<float> piece (input.begin() + static_cast<long> (start),
                                            input.begin() + static_cast<long> (std::min (start + step, input.size())));
            const auto out = run (*single, piece, piece.size());
            alone.insert (alone.end(), out.begin(), out.end());
        }
        EXPECT_EQ (together, alone) << "factor " << factor << ", hop " << hop;

        auto stereo = fresh (2);
        const std::vector<float> silence (input.size(), 0.0f);
        std::vector<float> left (input.size()), right (input.size());
        const float* in[] = { input.data(), silence.data() };
        float* out[] = { left.data(), right.data() };
        stereo->process (in, static_cast<int> (input.size()), out, static_cast<int> (input.size()));
        EXPECT_EQ (together, left) << "factor " << factor << ", hop " << hop;
    }
}
