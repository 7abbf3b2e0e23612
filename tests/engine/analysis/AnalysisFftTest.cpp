#include "engine/analysis/AnalysisFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Spectrum = std::vector<std::complex<float>>;

std::vector<std::complex<double>> naiveDft (const Spectrum& input)
{
    const auto n = input.size();
    std::vector<std::complex<double>> output (n);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            output[k] += std::complex<double> (input[i]) * std::polar (1.0, -2.0 * M_PI * (double) (k * i % n) / (double) n);
    return output;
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
