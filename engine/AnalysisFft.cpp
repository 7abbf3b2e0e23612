#include "engine/AnalysisFft.h"

#include "engine/VectorClones.h"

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
STABWRIGHT_VECTOR_CLONES void butterflies (float* __restrict loRe, float* __restrict loIm, float* __restrict hiRe, float* __restrict hiIm,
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

    for (size_t i = 0; i < n; ++i)
    {
        re[tables.reversed[i]] = data[i].real();
        im[tables.reversed[i]] = data[i].imag();
    }

    for (size_t half = 1; half < n; half <<= 1)
    {
        const float* tRe = tables.twiddleRe.data() + half - 1;
        const float* tIm = tables.twiddleIm.data() + half - 1;
        for (size_t start = 0; start < n; start += 2 * half)
            butterflies (re.data() + start, im.data() + start, re.data() + start + half, im.data() + start + half,
                         tRe, tIm, half);
    }

    for (size_t i = 0; i < n; ++i)
        data[i] = { re[i], im[i] };
}
