#include "engine/analysis/AnalysisFft.h"

#include "stretch/VectorClones.h"

#include <cmath>

namespace
{
// Bit-reversal order and the twiddles of every stage for one length. The twiddles
// advance by multiplication (not by a fresh cosine), so a table holds exactly the
// values a stage-by-stage recurrence produces; stage `half` starts at index half - 1.
struct FftTables
{
    size_t size = 0;
    std::vector<size_t> reversed;
    std::vector<float> twiddleRe, twiddleIm;

    void prepare (size_t n)
    {
        if (size == n)
            return;

        size = n;
        reversed.assign (n, 0);
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            auto bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            reversed[i] = j;
        }

        twiddleRe.assign (n, 0.0f);
        twiddleIm.assign (n, 0.0f);
        for (size_t half = 1; half < n; half <<= 1)
        {
            const float theta = -2.0f * 3.14159265358979f / (float) (2 * half);
            const float stepRe = std::cos (theta), stepIm = std::sin (theta);
            float wRe = 1.0f, wIm = 0.0f;
            for (size_t k = 0; k < half; ++k)
            {
                twiddleRe[half - 1 + k] = wRe;
                twiddleIm[half - 1 + k] = wIm;
                const float nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
};

// One block of a stage. Real and imaginary parts are worked out by hand on split
// arrays that do not overlap: GCC turns a complex<float> multiply into a slow
// library call, and this form vectorises.
inline void butterflies (float* __restrict loRe, float* __restrict loIm, float* __restrict hiRe, float* __restrict hiIm,
                  const float* __restrict tRe, const float* __restrict tIm, size_t half)
{
    for (size_t k = 0; k < half; ++k)
    {
        const float vRe = hiRe[k] * tRe[k] - hiIm[k] * tIm[k];
        const float vIm = hiRe[k] * tIm[k] + hiIm[k] * tRe[k];
        const float uRe = loRe[k], uIm = loIm[k];
        loRe[k] = uRe + vRe;
        loIm[k] = uIm + vIm;
        hiRe[k] = uRe - vRe;
        hiIm[k] = uIm - vIm;
    }
}

// Every block of one stage from the second on.
STABWRIGHT_VECTOR_CLONES void stage (float* re, float* im, const float* tRe, const float* tIm, size_t n, size_t half)
{
    for (size_t start = 0; start < n; start += 2 * half)
        butterflies (re + start, im + start, re + start + half, im + start + half, tRe, tIm, half);
}
}

void fftRadix2 (std::vector<std::complex<float>>& data)
{
    const auto n = data.size();
    if (n < 2)
        return;

    // Each analysis thread keeps its own tables and split real/imaginary scratch.
    thread_local FftTables tables;
    thread_local std::vector<float> re, im;
    tables.prepare (n);
    re.resize (n);
    im.resize (n);

    // Bit reversal fused with the first stage, whose twiddle is 1: the pair that lands
    // at 2b and 2b + 1 comes from i = reversed (2b) and i + n / 2.
    const auto halfSize = n / 2;
    for (size_t b = 0; b < halfSize; ++b)
    {
        const auto i = tables.reversed[2 * b];
        const auto u = data[i], v = data[i + halfSize];
        re[2 * b] = u.real() + v.real();
        im[2 * b] = u.imag() + v.imag();
        re[2 * b + 1] = u.real() - v.real();
        im[2 * b + 1] = u.imag() - v.imag();
    }

    for (size_t half = 2; half < n; half <<= 1)
        stage (re.data(), im.data(), tables.twiddleRe.data() + half - 1, tables.twiddleIm.data() + half - 1, n, half);

    for (size_t i = 0; i < n; ++i)
        data[i] = { re[i], im[i] };
}
