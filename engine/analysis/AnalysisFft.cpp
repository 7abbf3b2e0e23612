#include "engine/analysis/AnalysisFft.h"

#include "stretch/FloatVector.h"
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

// u + v x t and u - v x t, the butterfly of every stage.
template <typename T>
inline void butterfly (T& uRe, T& uIm, T& vRe, T& vIm, const T& tRe, const T& tIm)
{
    const T xRe = vRe * tRe - vIm * tIm;
    const T xIm = vRe * tIm + vIm * tRe;
    vRe = uRe - xRe;
    vIm = uIm - xIm;
    uRe = uRe + xRe;
    uIm = uIm + xIm;
}

// One block of a stage. Real and imaginary parts are worked out by hand on split
// arrays that do not overlap: GCC turns a complex<float> multiply into a slow
// library call, and this form vectorises.
inline void butterflies (float* __restrict loRe, float* __restrict loIm, float* __restrict hiRe, float* __restrict hiIm,
                  const float* __restrict tRe, const float* __restrict tIm, size_t half)
{
    for (size_t k = 0; k < half; ++k)
        butterfly (loRe[k], loIm[k], hiRe[k], hiIm[k], tRe[k], tIm[k]);
}

// Every block of one stage from the second on.
STABWRIGHT_VECTOR_CLONES void stage (float* re, float* im, const float* tRe, const float* tIm, size_t n, size_t half)
{
    for (size_t start = 0; start < n; start += 2 * half)
        butterflies (re + start, im + start, re + start + half, im + start + half, tRe, tIm, half);
}

// The stages of half h and 2h in one pass over blocks of 4h (h >= 8): values k,
// k + h, k + 2h, k + 3h of a block meet in both stages.
STABWRIGHT_VECTOR_CLONES void twoStages (float* re, float* im, const float* tRe, const float* tIm, size_t n, size_t half)
{
    const float* t1Re = tRe + half - 1;
    const float* t1Im = tIm + half - 1;
    const float* t2Re = tRe + 2 * half - 1;
    const float* t2Im = tIm + 2 * half - 1;
    for (size_t start = 0; start < n; start += 4 * half)
        for (size_t k = 0; k < half; k += 8)
        {
            Float8 r[4], i[4], w1r, w1i, w2r, w2i, w3r, w3i;
            for (size_t q = 0; q < 4; ++q)
            {
                load (r[q], re + start + k + q * half);
                load (i[q], im + start + k + q * half);
            }
            load (w1r, t1Re + k); load (w1i, t1Im + k);
            load (w2r, t2Re + k); load (w2i, t2Im + k);
            load (w3r, t2Re + k + half); load (w3i, t2Im + k + half);
            butterfly (r[0], i[0], r[1], i[1], w1r, w1i);
            butterfly (r[2], i[2], r[3], i[3], w1r, w1i);
            butterfly (r[0], i[0], r[2], i[2], w2r, w2i);
            butterfly (r[1], i[1], r[3], i[3], w3r, w3i);
            for (size_t q = 0; q < 4; ++q)
            {
                store (re + start + k + q * half, r[q]);
                store (im + start + k + q * half, i[q]);
            }
        }
}

// Bit reversal with the stages of half 1, 2 and 4, for n >= 64. Output block b
// (positions 8b ... 8b + 7) holds, in bit-reversed order, the values
// rev3(c) n/8 + rev(b) for c < 8; eight blocks whose rev(b) are consecutive go
// through the three stages side by side, one per lane, and a transpose turns each
// lane back into the eight values of its block, which land at 8b = reversed[g + l].
STABWRIGHT_VECTOR_CLONES void firstThreeStages (const std::complex<float>* data, float* re, float* im, size_t n,
                                                const size_t* reversed, const float* tRe, const float* tIm)
{
    static constexpr size_t reversed3[8] { 0, 4, 2, 6, 1, 5, 3, 7 };
    const auto eighth = n / 8;
    Float8 t2r[2], t2i[2], t4r[4], t4i[4];
    for (size_t k = 0; k < 2; ++k)
    {
        broadcast (t2r[k], tRe[1 + k]);
        broadcast (t2i[k], tIm[1 + k]);
    }
    for (size_t k = 0; k < 4; ++k)
    {
        broadcast (t4r[k], tRe[3 + k]);
        broadcast (t4i[k], tIm[3 + k]);
    }
    for (size_t g = 0; g < eighth; g += 8)
    {
        Float8 xr[8], xi[8];
        for (size_t c = 0; c < 8; ++c)
        {
            Float8 a, b;
            const auto* pairs = reinterpret_cast<const float*> (data + reversed3[c] * eighth + g);
            load (a, pairs);
            load (b, pairs + 8);
            xr[c] = __builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14);
            xi[c] = __builtin_shufflevector (a, b, 1, 3, 5, 7, 9, 11, 13, 15);
        }
        // The first stage's twiddle is 1.
        for (size_t c = 0; c < 8; c += 2)
        {
            const Float8 uRe = xr[c], uIm = xi[c];
            xr[c] = uRe + xr[c + 1];
            xi[c] = uIm + xi[c + 1];
            xr[c + 1] = uRe - xr[c + 1];
            xi[c + 1] = uIm - xi[c + 1];
        }
        for (size_t c = 0; c < 8; c += 4)
            for (size_t k = 0; k < 2; ++k)
                butterfly (xr[c + k], xi[c + k], xr[c + k + 2], xi[c + k + 2], t2r[k], t2i[k]);
        for (size_t k = 0; k < 4; ++k)
            butterfly (xr[k], xi[k], xr[k + 4], xi[k + 4], t4r[k], t4i[k]);
        transpose (xr);
        transpose (xi);
        for (size_t l = 0; l < 8; ++l)
        {
            store (re + reversed[g + l], xr[l]);
            store (im + reversed[g + l], xi[l]);
        }
    }
}

inline void interleave (float* pairs, const Float8& re, const Float8& im)
{
    store (pairs, __builtin_shufflevector (re, im, 0, 8, 1, 9, 2, 10, 3, 11));
    store (pairs + 8, __builtin_shufflevector (re, im, 4, 12, 5, 13, 6, 14, 7, 15));
}

STABWRIGHT_VECTOR_CLONES void interleaveInto (std::complex<float>* data, const float* re, const float* im, size_t n)
{
    auto* pairs = reinterpret_cast<float*> (data);
    for (size_t i = 0; i < n; i += 8)
    {
        Float8 r, m;
        load (r, re + i);
        load (m, im + i);
        interleave (pairs + 2 * i, r, m);
    }
}

// The last stage (half n/2) written straight into the interleaved output.
STABWRIGHT_VECTOR_CLONES void lastStageInto (std::complex<float>* data, const float* re, const float* im, const float* tRe,
                                             const float* tIm, size_t n)
{
    const auto half = n / 2;
    auto* pairs = reinterpret_cast<float*> (data);
    for (size_t k = 0; k < half; k += 8)
    {
        Float8 uRe, uIm, vRe, vIm, wRe, wIm;
        load (uRe, re + k);
        load (uIm, im + k);
        load (vRe, re + k + half);
        load (vIm, im + k + half);
        load (wRe, tRe + half - 1 + k);
        load (wIm, tIm + half - 1 + k);
        butterfly (uRe, uIm, vRe, vIm, wRe, wIm);
        interleave (pairs + 2 * k, uRe, uIm);
        interleave (pairs + 2 * (k + half), vRe, vIm);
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

    if (n >= 64)
    {
        firstThreeStages (data.data(), re.data(), im.data(), n, tables.reversed.data(), tables.twiddleRe.data(), tables.twiddleIm.data());
        size_t half = 8;
        for (; 4 * half <= n; half *= 4)
            twoStages (re.data(), im.data(), tables.twiddleRe.data(), tables.twiddleIm.data(), n, half);
        if (half < n)
            lastStageInto (data.data(), re.data(), im.data(), tables.twiddleRe.data(), tables.twiddleIm.data(), n);
        else
            interleaveInto (data.data(), re.data(), im.data(), n);
        return;
    }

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
