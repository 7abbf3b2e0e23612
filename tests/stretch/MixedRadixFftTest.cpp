/*
 * Checks a mixed-radix FFT, run as a list of steps, against a directly summed DFT, by a forward
 * and inverse round trip, and by the step list it plans for chosen sizes. The numeric tests set a
 * size, draw seeded noise and pass it through every step in order, all steps sharing one input and
 * one output. Neither direction is expected to scale its result, so a round trip returns the input
 * times N.
 */
#include "stretch/MixedRadixFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

struct Split
{
    // Both parts start as n zeros and keep equal lengths, which the loops here rely on when they
    // index im by the size of re.
    explicit Split (std::size_t n) : re (n), im (n) {}
    std::vector<float> re, im;
};

Split randomSignal (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Split x (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x.re[i] = dist (rng);
        x.im[i] = dist (rng);
    }
    return x;
}

// The steps must run in index order, because they build one transform together in y. Each gets the
// whole arrays, not a slice, and x stays unchanged, so the caller can compare against it
// afterwards.
Split runPlan (MixedRadixFft& fft, const Split& x, bool inverse)
{
    Split y (x.re.size());
    for (std::size_t s = 0; s < fft.steps(); ++s)
    {
        if (inverse)
            fft.inverseStep (fft.step (s), x.re.data(), x.im.data(), y.re.data(), y.im.data());
        else
            fft.forwardStep (fft.step (s), x.re.data(), x.im.data(), y.re.data(), y.im.data());
    }
    return y;
}

std::vector<std::complex<double>> directDft (const Split& x, bool inverse)
{
    const auto n = x.re.size();
    const double sign = inverse ? 1.0 : -1.0;
    std::vector<std::complex<double>> unit (n), result (n);
    for (std::size_t t = 0; t < n; ++t)
        unit[t] = std::polar (1.0, sign * twoPi * static_cast<double> (t) / static_cast<double> (n));
    for (std::size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        // Reducing j * k modulo n picks the exact root from the table, so the angle loses no
        // precision as the product grows: with n = 8, j = 3 and k = 5, 15 % 8 reads unit[7].
        for (std::size_t j = 0; j < n; ++j)
            sum += std::complex<double> (x.re[j], x.im[j]) * unit[(j * k) % n];
        result[k] = sum;
    }
    return result;
}

std::vector<std::size_t> sizesUpTo6144()
{
    std::vector<std::size_t> sizes;
    for (std::size_t n = 1; n <= 40; ++n)
        sizes.push_back (n);
    // p doubles from 64 to 4096, and the bound drops products that are too large: 2048 * 3 = 6144
    // stays, 2048 * 5 = 10240 does not.
    for (std::size_t p = 64; p <= 6144; p *= 2)
        for (std::size_t m = 1; m <= 5; m += 2)
            if (p * m <= 6144)
                sizes.push_back (p * m);
    // These have odd parts 63, 105, 7 and 9, beyond the 1, 3 and 5 of the loop above.
    for (const std::size_t n : std::initializer_list<std::size_t> { 63, 105, 7 * 128, 9 * 256 })
        sizes.push_back (n);
    return sizes;
}
} // namespace

TEST (MixedRadixFft, MatchesDirectDftInBothDirections)
{
    for (const auto n : sizesUpTo6144())
    {
        MixedRadixFft fft;
        fft.setSize (n);
        const auto x = randomSignal (n, static_cast<unsigned> (n));
        for (const bool inverse : { false, true })
        {
            const auto y = runPlan (fft, x, inverse);
            const auto reference = directDft (x, inverse);
            double errorSum = 0.0, referenceSum = 0.0;
            for (std::size_t k = 0; k < n; ++k)
            {
                errorSum += std::norm (reference[k] - std::complex<double> (y.re[k], y.im[k]));
                referenceSum += std::norm (reference[k]);
            }
            // The error is relative to the reference's energy over all bins, so one bound serves
            // every N although the sums grow with it.
            EXPECT_LT (std::sqrt (errorSum / referenceSum), 1e-5) << "N = " << n << (inverse ? " inverse" : " forward");
        }
    }
}

TEST (MixedRadixFft, InverseOfForwardIsNTimesInput)
{
    for (const std::size_t n : std::initializer_list<std::size_t> { 1, 2, 4096, 2048, 3072, 6144, 5120, 63 })
    {
        MixedRadixFft fft;
        fft.setSize (n);
        const auto x = randomSignal (n, 7);
        // One plan object serves both directions without setSize in between.
        const auto back = runPlan (fft, runPlan (fft, x, false), true);
        float worst = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            worst = std::max ({ worst, std::abs (back.re[i] / static_cast<float> (n) - x.re[i]),
                                std::abs (back.im[i] / static_cast<float> (n) - x.im[i]) });
        EXPECT_LT (worst, 1e-5f) << "N = " << n;
    }
}

TEST (MixedRadixFft, PlansOneBlockPerOddFactor)
{
    using K = FftStepKind;
    struct Case
    {
        std::size_t n;
        std::vector<std::pair<K, std::uint64_t>> plan;
    };
    // A power of two is a single whole step, and size 0 plans nothing. Otherwise the odd part
    // gives the number of blocks and N divided by it their spacing: 14 = 7 * 2 has seven blocks at
    // offsets 0, 2, up to 12, between one permute step and the twiddle and finish steps.
    const std::vector<Case> cases {
        { 0, {} },
        { 1, { { K::whole, 0 } } },
        { 4096, { { K::whole, 0 } } },
        { 3, { { K::permute3, 0 }, { K::firstBlock, 0 }, { K::nextBlock, 1 }, { K::nextBlock, 2 }, { K::twiddle, 0 }, { K::finish3, 0 } } },
        { 3072, { { K::permute3, 0 }, { K::firstBlock, 0 }, { K::nextBlock, 1024 }, { K::nextBlock, 2048 }, { K::twiddle, 0 }, { K::finish3, 0 } } },
        { 5120, { { K::permute5, 0 }, { K::firstBlock, 0 }, { K::nextBlock, 1024 }, { K::nextBlock, 2048 }, { K::nextBlock, 3072 },
                  { K::nextBlock, 4096 }, { K::twiddle, 0 }, { K::finish5, 0 } } },
        { 14, { { K::permuteGeneric, 0 }, { K::firstBlock, 0 }, { K::nextBlock, 2 }, { K::nextBlock, 4 }, { K::nextBlock, 6 },
                { K::nextBlock, 8 }, { K::nextBlock, 10 }, { K::nextBlock, 12 }, { K::twiddle, 0 }, { K::finishGeneric, 0 } } },
    };
    for (const auto& c : cases)
    {
        MixedRadixFft fft;
        fft.setSize (c.n);
        // This has to stop the test on a mismatch, since the loop below indexes c.plan by the
        // plan's own step count.
        ASSERT_EQ (fft.steps(), c.plan.size()) << "N = " << c.n;
        for (std::size_t s = 0; s < fft.steps(); ++s)
        {
            EXPECT_EQ (fft.step (s).kind, static_cast<std::int32_t> (c.plan[s].first)) << "N = " << c.n << " step " << s;
            EXPECT_EQ (fft.step (s).offset, c.plan[s].second) << "N = " << c.n << " step " << s;
        }
    }
}
