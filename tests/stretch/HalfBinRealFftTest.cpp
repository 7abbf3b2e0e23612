/*
 * Tests a real FFT whose bins sit at k + 1/2, so that size real samples correspond to size / 2
 * complex bins. Two helpers run the stepwise transform to completion, and the results are compared
 * with sums computed directly in double precision over many sizes. A second test uses signals
 * whose transforms are known in closed form, which would expose an error shared by the transform
 * and the direct sums. Neither direction scales its result, so forward followed by inverse
 * multiplies the frame by size.
 */
#include "stretch/HalfBinRealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// The transform is split into steps that must be run in order from 0 to steps() - 1; the spectrum
// is read only after the last one.
std::vector<std::complex<float>> forward (HalfBinRealFft& fft, const std::vector<float>& time)
{
    std::vector<std::complex<float>> spectrum (time.size() / 2);
    for (std::size_t s = 0; s < fft.steps(); ++s)
        fft.forwardStep (s, time.data(), spectrum.data());
    return spectrum;
}

// The frame has two samples per bin, so the spectrum's length alone fixes the output size.
std::vector<float> inverse (HalfBinRealFft& fft, const std::vector<std::complex<float>>& spectrum)
{
    std::vector<float> time (spectrum.size() * 2);
    for (std::size_t s = 0; s < fft.steps(); ++s)
        fft.inverseStep (s, spectrum.data(), time.data());
    return time;
}

// e^(sign 2 pi i n (k + 1/2)/size) from a table of the 2 size roots of unity,
// indexed by the exactly reduced exponent.
struct HalfBinBasis
{
    HalfBinBasis (std::size_t frameSize, double sign) : size (frameSize), roots (2 * frameSize)
    {
        for (std::size_t t = 0; t < roots.size(); ++t)
            roots[t] = std::polar (1.0, sign * twoPi * static_cast<double> (t) / static_cast<double> (2 * size));
    }
    // n (k + 1/2) / size equals n (2k + 1) / (2 size), a whole number of table steps. Reducing it
    // as an integer avoids the rounding of large angles: with size 4, n = 3 and k = 1 give 9 % 8 =
    // 1, the first root after 1.
    std::complex<double> operator() (std::size_t n, std::size_t k) const { return roots[(n * (2 * k + 1)) % (2 * size)]; }

    std::size_t size;
    std::vector<std::complex<double>> roots;
};

// Every even size from 2 to 40, then twice a power of two times 1, 3 or 5, up to 2 * 2048 * 3 =
// 12288. The product test drops cases such as 4096 * 3.
std::vector<std::size_t> testSizes()
{
    std::vector<std::size_t> sizes;
    for (std::size_t size = 2; size <= 40; size += 2)
        sizes.push_back (size);
    for (std::size_t half = 64; half <= 6144; half *= 2)
        for (std::size_t m = 1; m <= 5; m += 2)
            if (half * m <= 6144)
                sizes.push_back (2 * half * m);
    return sizes;
}
} // namespace

TEST (HalfBinRealFft, MatchesTheDirectSumsInBothDirections)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (const auto size : testSizes())
    {
        HalfBinRealFft fft;
        fft.setSize (size);
        const auto bins = size / 2;
        const HalfBinBasis forwardBasis (size, -1.0), inverseBasis (size, 1.0);

        std::vector<float> frame (size);
        for (auto& x : frame)
            x = dist (rng);
        const auto frameCopy = frame;
        const auto spectrum = forward (fft, frame);
        EXPECT_EQ (frame, frameCopy) << "forward changed its input";
        double error = 0.0, reference = 0.0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            std::complex<double> sum;
            for (std::size_t n = 0; n < size; ++n)
                sum += static_cast<double> (frame[n]) * forwardBasis (n, k);
            // std::norm is the squared magnitude, so the root of error / reference below is a
            // relative RMS error that does not grow with the size.
            error += std::norm (sum - std::complex<double> (spectrum[k]));
            reference += std::norm (sum);
        }
        EXPECT_LT (std::sqrt (error / reference), 1e-5) << "forward, size " << size;

        std::vector<std::complex<float>> randomSpectrum (bins);
        for (auto& v : randomSpectrum)
            v = { dist (rng), dist (rng) };
        const auto time = inverse (fft, randomSpectrum);
        error = reference = 0.0;
        for (std::size_t n = 0; n < size; ++n)
        {
            std::complex<double> sum;
            for (std::size_t k = 0; k < bins; ++k)
                sum += std::complex<double> (randomSpectrum[k]) * inverseBasis (n, k);
            // Only half the bins are stored. For a real signal, bin size - 1 - k is the conjugate
            // of bin k, and adding the conjugate sum doubles the real part and cancels the
            // imaginary one.
            const double expected = 2.0 * sum.real();
            error += (expected - time[n]) * (expected - time[n]);
            reference += expected * expected;
        }
        EXPECT_LT (std::sqrt (error / reference), 1e-5) << "inverse, size " << size;

        // Uses the spectrum of the noise frame, not the random one, and divides by size to undo
        // the missing scaling.
        const auto back = inverse (fft, spectrum);
        for (std::size_t n = 0; n < size; ++n)
            ASSERT_NEAR (back[n] / static_cast<float> (size), frame[n], 1e-5f) << "round trip, size " << size;
    }
}

TEST (HalfBinRealFft, ClosedForms)
{
    constexpr std::size_t size = 6144, bins = size / 2, k0 = 100;
    HalfBinRealFft fft;
    fft.setSize (size);

    // A cosine on a bin centre lands in that bin alone, with half the frame's length.
    const HalfBinBasis basis (size, 1.0);
    std::vector<float> cosine (size);
    for (std::size_t n = 0; n < size; ++n)
        cosine[n] = static_cast<float> (basis (n, k0).real());
    const auto cosineSpectrum = forward (fft, cosine);
    for (std::size_t k = 0; k < bins; ++k)
    {
        // Half of 6144 is 3072; the cosine's other half belongs to the mirrored bin, which is not
        // stored.
        EXPECT_NEAR (cosineSpectrum[k].real(), k == k0 ? 3072.0f : 0.0f, 2e-3f) << "bin " << k;
        EXPECT_NEAR (cosineSpectrum[k].imag(), 0.0f, 2e-3f) << "bin " << k;
    }

    // A constant frame has no DC bin: X[k] = 1 - i cot(pi (k + 1/2)/size), largest at bin 0.
    const auto onesSpectrum = forward (fft, std::vector<float> (size, 1.0f));
    // Takes both ends of the range and one bin between. At bin 0 the cotangent is about 3911, at
    // the last bin about 0.00026.
    for (std::size_t k : { std::size_t { 0 }, std::size_t { 1 }, k0, bins - 1 })
    {
        const double cot = 1.0 / std::tan (twoPi * 0.5 * (static_cast<double> (k) + 0.5) / size);
        EXPECT_NEAR (onesSpectrum[k].real(), 1.0, 2e-3) << "bin " << k;
        // The tolerance needs both terms: the relative one allows for float rounding at about
        // 3911, the fixed one keeps it from vanishing where cot is almost 0.
        EXPECT_NEAR (onesSpectrum[k].imag(), -cot, 2e-3 * cot + 2e-3) << "bin " << k;
    }

    // A single unit bin comes back as 2 cos(2 pi n (k0 + 1/2)/size).
    std::vector<std::complex<float>> unit (bins);
    unit[k0] = 1.0f;
    const auto time = inverse (fft, unit);
    // cosine already holds cos(2 pi n (k0 + 1/2)/size), so twice its value is the expected sample.
    for (std::size_t n = 0; n < size; ++n)
        ASSERT_NEAR (time[n], 2.0f * cosine[n], 1e-5f) << "sample " << n;
}
