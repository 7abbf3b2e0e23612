#include "stretch/Stretcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
const PeakPair* peakNear (const SpectralStretcher& stretcher, float bin)
{
    for (const auto& peak : stretcher.peaks())
        if (std::abs (peak.inputBin - bin) < 1.0f)
            return &peak;
    return nullptr;
}

// Streams steady sines at the given frequencies (cycles per sample) through a
// 44.1 kHz-sized stretcher, one hop per call, so the last block's peaks are settled.
void streamSines (SpectralStretcher& stretcher, std::initializer_list<double> frequencies)
{
    std::vector<float> block (1323), out (1323);
    for (int b = 0; b < 8; ++b)
    {
        for (std::size_t i = 0; i < block.size(); ++i)
        {
            double sum = 0.0;
            for (const auto f : frequencies)
                sum += 0.25 * std::sin (6.283185307179586 * f * static_cast<double> (b * 1323 + static_cast<int> (i)));
            block[i] = static_cast<float> (sum);
        }
        const float* in = block.data();
        float* o = out.data();
        stretcher.process (&in, 1323, &o, 1323);
    }
}
} // namespace

TEST (SpectralPhase, InterpolationReadsZeroOutsideTheBins)
{
    const float values[] = { 1.0f, 3.0f, 7.0f };
    const auto at = [&values] (float x) { return interpolateAt<float> (x, 3, [&values] (std::size_t i) { return values[i]; }); };
    const std::vector<std::pair<float, float>> cases {
        { 0.0f, 1.0f }, { 0.5f, 2.0f }, { 1.25f, 4.0f }, { 2.0f, 7.0f }, { 2.5f, 3.5f }, { -0.5f, 0.5f }, { -1.0f, 0.0f },
        { -1.5f, 0.0f }, { 3.0f, 0.0f }, { -1319.0f, 0.0f }, { 1e30f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_FLOAT_EQ (at (x), expected) << "x = " << x;
}

// A peak's centre is the partial's frequency, and it moves by the factor up to the
// harmonic limit; above it, by as much as a partial at the limit.
TEST (SpectralPhase, PeaksMoveByTheFactorBelowTheLimit)
{
    constexpr float fftSize = 6144.0f;
    {
        SpectralStretcher stretcher;
        stretcher.configure (1, 5292, 1323, false);
        stretcher.setTransposition (2.0f, 0.0f);
        streamSines (stretcher, { 100.5 / fftSize });
        const auto* peak = peakNear (stretcher, 100.0f);
        ASSERT_NE (peak, nullptr);
        EXPECT_NEAR (peak->inputBin, 100.0f, 1e-3f);
        EXPECT_NEAR (peak->outputBin, 200.5f, 2e-3f);
    }
    {
        // A limit fraction of 0.1 sqrt(2) at factor 2 puts the limit at 0.1 cycles per sample.
        SpectralStretcher stretcher;
        stretcher.configure (1, 5292, 1323, false);
        stretcher.setTransposition (2.0f, 0.1f * std::sqrt (2.0f));
        streamSines (stretcher, { 0.05, 0.15 });
        const auto* low = peakNear (stretcher, 0.05f * fftSize - 0.5f);
        const auto* high = peakNear (stretcher, 0.15f * fftSize - 0.5f);
        ASSERT_NE (low, nullptr);
        ASSERT_NE (high, nullptr);
        EXPECT_NEAR ((low->outputBin + 0.5f) / fftSize, 0.1f, 1e-6f);
        EXPECT_NEAR ((high->outputBin + 0.5f) / fftSize, 0.25f, 1e-6f);
    }
}

// Without a shift the map is the identity. With one, output bins below the first
// peak read the input at the first peak's shift, bins from the one the last peak
// falls in up to the top at the last peak's shift, and the bins between read
// positions that rise with the output bin.
TEST (SpectralPhase, BinMapFollowsThePeaks)
{
    SpectralStretcher identity;
    identity.configure (1, 5292, 1323, false);
    streamSines (identity, { 100.5 / 6144.0 });
    for (std::size_t j = 0; j < identity.sources().size(); ++j)
    {
        ASSERT_EQ (identity.sources()[j].sourceBin, static_cast<float> (j));
        ASSERT_EQ (identity.sources()[j].gain, 1.0f);
    }

    const auto shiftOf = [] (const PeakPair& p) { return p.inputBin - p.outputBin; };
    // Up an octave the last peak lands above the spectrum; down a fourth, inside it.
    for (const float factor : { 2.0f, 0.75f })
    {
        SCOPED_TRACE (testing::Message() << "factor " << factor);
        SpectralStretcher shifted;
        shifted.configure (1, 5292, 1323, false);
        shifted.setTransposition (factor, 0.0f);
        streamSines (shifted, { 100.5 / 6144.0, 2600.2 / 6144.0 });
        const auto& sources = shifted.sources();
        ASSERT_GE (shifted.peaks().size(), 2u);

        const auto& first = shifted.peaks().front();
        for (int j = 0; j < static_cast<int> (std::ceil (first.outputBin)); ++j)
            ASSERT_FLOAT_EQ (sources[static_cast<std::size_t> (j)].sourceBin, static_cast<float> (j) + shiftOf (first)) << j;

        const auto& last = shifted.peaks().back();
        for (auto j = static_cast<std::size_t> (std::max (0.0f, std::trunc (last.outputBin))); j < sources.size(); ++j)
        {
            ASSERT_FLOAT_EQ (sources[j].sourceBin, static_cast<float> (j) + shiftOf (last)) << j;
            ASSERT_EQ (sources[j].gain, 1.0f) << j;
        }

        for (std::size_t j = 1; j < sources.size(); ++j)
            ASSERT_GE (sources[j].sourceBin, sources[j - 1].sourceBin) << j;
    }
}

// The peak estimates are, bit for bit, strongest + atan2f (im, re) / radiansPerBin
// rounded to float, with the library's float atan2: over random turns in every
// quadrant, on axes and at zero, at low bins (where the estimate's rounding steps
// are finest) and high ones.
TEST (SpectralPhase, PeakEstimatesMatchTheFloatAtan2)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::uniform_int_distribution<int> bin (0, 3071);
    std::vector<float> strongest, re, im;
    for (int k = 0; k < 200000; ++k)
    {
        strongest.push_back (static_cast<float> (k % 4 == 0 ? k % 16 : bin (rng)));
        const float scale = std::ldexp (1.0f, static_cast<int> (k % 40) - 20);
        re.push_back (value (rng) * scale);
        im.push_back (value (rng) * scale);
    }
    const float edges[][2] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f }, { -1.0f, -0.0f },
                               { -0.0f, 0.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f }, { 1e-30f, -1e30f } };
    for (const float at : { 5.0f, 2000.0f })
        for (const auto& e : edges)
        {
            strongest.push_back (at);
            re.push_back (e[0]);
            im.push_back (e[1]);
        }
    const double radiansPerBin = 6.283185307179586476925286766559 * 1323.0 / 6144.0;
    const auto count = strongest.size();
    for (auto* v : { &strongest, &re, &im })
        v->resize (count + 8, 1.0f); // read up to the next multiple of 8
    std::vector<float> estimates (count + 8);
    estimatePeakBins (strongest.data(), re.data(), im.data(), count, radiansPerBin, estimates.data());
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto expected = static_cast<float> (static_cast<double> (strongest[k]) + std::atan2 (im[k], re[k]) / radiansPerBin);
        ASSERT_EQ (estimates[k], expected) << "bin " << strongest[k] << ", turn " << re[k] << ", " << im[k];
    }
}
