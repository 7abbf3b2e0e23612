/*
 * Checks the in-place transform fftRadix2 against two references. naiveDft sums the definition in
 * double precision and bounds the numerical error; stageByStage repeats the float arithmetic in a
 * fixed order and must be matched in every bit. A single tone and an impulse pin down the sign of
 * the kernel and the missing 1 / n scaling, which a round trip would not reveal. Because fftRadix2
 * overwrites its argument, each reference has to be computed first.
 */
#include "engine/analysis/AnalysisFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace
{
using Spectrum = std::vector<std::complex<float>>;

// Direct sum with n x n terms, unscaled. Taking k * i modulo n keeps the angle within one turn, so
// it loses no precision for large products: with n = 8, k = 3 and i = 5, 15 becomes 7.
std::vector<std::complex<double>> naiveDft (const Spectrum& input)
{
    const auto n = input.size();
    std::vector<std::complex<double>> output (n);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            output[k] += std::complex<double> (input[i]) * std::polar (1.0, -2.0 * M_PI * (double) (k * i % n) / (double) n);
    return output;
}

// The transform written out plainly: bit reversal by swaps, then every stage with
// its twiddle advancing by multiplication. The first stage's twiddle is exactly 1,
// so that stage adds and subtracts without multiplying.
Spectrum stageByStage (Spectrum data)
{
    // Must be a power of two, as both the mirrored bits and the doubling stages assume.
    const auto n = data.size();
    for (size_t i = 0; i < n; ++i)
    {
        size_t j = 0;
        // bit climbs while mirror descends, so each set bit of i lands at the opposite end of j.
        // With n = 8, i = 3 (011) sets 4 and then 2, giving j = 6 (110).
        for (size_t bit = 1, mirror = n >> 1; bit < n; bit <<= 1, mirror >>= 1)
            if ((i & bit) != 0)
                j |= mirror;
        // Swapping only when i < j handles each pair once; without the test the second visit would
        // undo the first.
        if (i < j)
            std::swap (data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const float theta = -2.0f * (float) M_PI / (float) length;
        const float stepRe = std::cos (theta), stepIm = std::sin (theta);
        for (size_t start = 0; start < n; start += length)
        {
            // The twiddle restarts at 1 for each group, so its accumulated rounding depends only
            // on k and the stage.
            float wRe = 1.0f, wIm = 0.0f;
            for (size_t k = 0; k < length / 2; ++k)
            {
                auto& u = data[start + k];
                auto& v = data[start + k + length / 2];
                float xRe = v.real(), xIm = v.imag();
                // Multiplying by 1 + 0i is not neutral for signed zeros: for v = +0 - 0i the
                // imaginary part would become 0 * 1... 0 + (-0) = +0. Later stages do multiply at
                // k = 0.
                if (length > 2)
                {
                    xRe = v.real() * wRe - v.imag() * wIm;
                    xIm = v.real() * wIm + v.imag() * wRe;
                }
                // v goes first because both lines need the old u.
                v = { u.real() - xRe, u.imag() - xIm };
                u = { u.real() + xRe, u.imag() + xIm };
                // Held aside because the next line still needs the old wRe.
                const float nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
    return data;
}
}

TEST (FftRadix2, MatchesDirectTransformOfRandomInput)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    for (const size_t n : { 2u, 8u, 32u, 64u, 128u, 256u, 1024u, 2048u })
    {
        Spectrum data (n);
        for (auto& value : data)
            value = { uniform (random), uniform (random) };

        const auto expected = naiveDft (data);
        fftRadix2 (data);

        // norm gives squared magnitudes, so the root of the ratio is the error relative to the
        // whole spectrum, independent of n.
        double errorEnergy = 0.0, signalEnergy = 0.0;
        for (size_t k = 0; k < n; ++k)
        {
            errorEnergy += std::norm (std::complex<double> (data[k]) - expected[k]);
            signalEnergy += std::norm (expected[k]);
        }
        EXPECT_LT (std::sqrt (errorEnergy / signalEnergy), 1e-5) << n;
    }
}

TEST (FftRadix2, ForwardKernelPutsPositiveFrequencyInItsBin)
{
    const size_t n = 1024;
    Spectrum data (n);
    for (size_t i = 0; i < n; ++i)
        data[i] = std::polar (1.0f, (float) (2.0 * M_PI * 5.0 * (double) i / (double) n));

    fftRadix2 (data);
    // All 1024 unit terms line up in bin 5 and add up to n; a kernel of the opposite sign would
    // put them in bin 1019.
    EXPECT_NEAR (std::abs (data[5]), (float) n, 0.05f);
    EXPECT_LT (std::abs (data[n - 5]), 0.05f);
}

TEST (FftRadix2, ImpulseGivesFlatSpectrum)
{
    Spectrum data (256);
    data[0] = 1.0f;
    fftRadix2 (data);
    for (const auto& bin : data)
        EXPECT_NEAR (std::abs (bin - std::complex<float> (1.0f)), 0.0f, 1e-6f);
}

// The analysis results depend on every bit of the spectrum, so the transform must
// give exactly what the plain stage-by-stage form gives, whatever order it works in.
TEST (FftRadix2, GivesTheStageByStageResultBitForBit)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const std::pair<const char*, std::function<std::complex<float> (size_t, size_t)>> inputs[] {
        { "random", [&] (size_t, size_t) { return std::complex<float> (uniform (random), uniform (random)); } },
        { "windowed real frame", [&] (size_t i, size_t n)
          { return std::complex<float> (uniform (random) * (0.5f - 0.5f * std::cos (2.0f * (float) M_PI * (float) i / (float) n)), 0.0f); } },
        // Only where every input is zero do the signs of zeros reach the output.
        { "silence of signed zeros", [&] (size_t, size_t)
          { return std::complex<float> (uniform (random) < 0.0f ? -0.0f : 0.0f, uniform (random) < 0.0f ? -0.0f : 0.0f); } },
        { "tiny and huge", [&] (size_t i, size_t) { return std::complex<float> (uniform (random) * 1e-38f, uniform (random) * (i % 3 == 0 ? 1e30f : 1.0f)); } },
    };

    for (const auto& [name, value] : inputs)
        for (size_t n = 2; n <= 4096; n *= 2)
        {
            Spectrum data (n);
            for (size_t i = 0; i < n; ++i)
                data[i] = value (i, n);

            // stageByStage takes its argument by value, so data still holds the input for the next
            // line.
            const auto expected = stageByStage (data);
            fftRadix2 (data);
            // Comparing bytes tells -0 from +0, which == would treat as equal.
            EXPECT_EQ (std::memcmp (data.data(), expected.data(), n * sizeof (data[0])), 0) << name << ", " << n << " points";
        }
}
