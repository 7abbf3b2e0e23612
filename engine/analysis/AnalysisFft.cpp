#include "engine/analysis/AnalysisFft.h"

#include "stretch/FloatVector.h"
#include "stretch/VectorClones.h"

#include <cmath>
#include <utility>

namespace
{
// The twiddles w_0 ... w_half-1 of the stage that combines values `half` apart.
// They advance by multiplication (not by a fresh cosine), as a stage-by-stage
// recurrence produces them.
template <typename Visit>
void forEachTwiddle (size_t half, Visit&& visit)
{
    const float theta = -2.0f * 3.14159265358979f / (float) (2 * half);
    const float stepRe = std::cos (theta), stepIm = std::sin (theta);
    float wRe = 1.0f, wIm = 0.0f;
    for (size_t k = 0; k < half; ++k)
    {
        visit (k, wRe, wIm);
        const float nextRe = wRe * stepRe - wIm * stepIm;
        wIm = wRe * stepIm + wIm * stepRe;
        wRe = nextRe;
    }
}

// u + v x t and u - v x t, the butterfly of every stage but the first (whose
// twiddle is 1). Real and imaginary parts are worked out by hand: GCC turns a
// complex<float> multiply into a slow library call, and this form vectorises.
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

// The vector path keeps the values split into real and imaginary parts, eight
// positions a block: block b covers positions 8b ... 8b + 7, lane l holding
// position 8b + laneOffset[l]. In that order one unpack of the real and the
// imaginary parts yields four consecutive interleaved values.
constexpr size_t laneOffset[8] { 0, 1, 4, 5, 2, 3, 6, 7 };

struct alignas (32) Block
{
    Float8 re, im;
};

// Bit-reversal order, and the twiddles in the vector path's order for n >= 32:
//  - first[0]: the stage of half 2 lane by lane (its twiddle index, position bit
//    0, sits in lane bit 1 when that stage runs); first[1 + b]: the stage of
//    half 4 for the rows whose position bit 1 is b;
//  - later[half / 8 - 1 + r] for half >= 8: twiddles 8r ... 8r + 7 of the stage
//    `half`, in lane order.
struct FftTables
{
    size_t size = 0;
    std::vector<size_t> reversed;
    Block first[3];
    std::vector<Block> later;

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

        // Lanes whose lane bit 1 is 0 take twiddle k, the others twiddle k + 1.
        float re[4], im[4];
        const auto keep = [&] (size_t k, float wRe, float wIm)
        {
            re[k] = wRe;
            im[k] = wIm;
        };
        const auto spread = [&] (Block& block, size_t k)
        {
            for (size_t l = 0; l < 8; ++l)
            {
                block.re[l] = re[k + ((l >> 1) & 1)];
                block.im[l] = im[k + ((l >> 1) & 1)];
            }
        };
        forEachTwiddle (2, keep);
        spread (first[0], 0);
        forEachTwiddle (4, keep);
        spread (first[1], 0);
        spread (first[2], 2);

        later.assign (n / 8, Block {});
        for (size_t half = 8; half < n; half <<= 1)
            forEachTwiddle (half, [&] (size_t k, float wRe, float wIm)
            {
                auto& block = later[half / 8 - 1 + k / 8];
                const auto lane = laneOffset[k % 8]; // the lane order is its own inverse
                block.re[lane] = wRe;
                block.im[lane] = wIm;
            });
    }
};

// The stages of half 1, 2 and 4, read straight from the interleaved input
// (n >= 32). They combine the eight inputs i + c n/8 (c < 8) of each block among
// themselves. Inputs j ... j + 3 (j a multiple of 4) go through them side by side,
// with their partners, and fill the four blocks reversed[j + e] / 8 (e < 4). The
// lanes start as input bits and end as position bits in three steps:
//  - the first stage adds and subtracts interleaved vectors n/2 apart; splitting
//    sum and difference into real and imaginary parts gives lanes that hold input
//    bit 0, position bit 0 and input bit 1, the rows being position bits 1 and 2;
//  - after the stages of half 2 and 4, a shuffle of the rows that differ in
//    position bit 2 moves position bit 0 to lane bit 0, position bit 2 to lane
//    bit 1 and input bit 0 out to the rows;
//  - an exchange of 128-bit halves between the rows that differ in position bit
//    1 swaps that bit with input bit 1.
STABWRIGHT_VECTOR_CLONES void firstThreeStages (const std::complex<float>* data, Block* blocks, size_t n,
                                                const size_t* reversed, const Block* first)
{
    const auto* in = reinterpret_cast<const float*> (data);
    const auto quarter = n / 4, eighth = n / 8;
    for (size_t j = 0; j < eighth; j += 4)
    {
        // r[b1][b2]: the row with position bits 1 and 2 set to b1 and b2.
        Float8 r[2][2], i[2][2];
        for (size_t b1 = 0; b1 < 2; ++b1)
            for (size_t b2 = 0; b2 < 2; ++b2)
            {
                Float8 a, b;
                const auto* source = in + 2 * (j + b1 * quarter + b2 * eighth);
                load (a, source);
                load (b, source + n);
                const Float8 sum = a + b, difference = a - b;
                r[b1][b2] = __builtin_shufflevector (sum, difference, 0, 2, 8, 10, 4, 6, 12, 14);
                i[b1][b2] = __builtin_shufflevector (sum, difference, 1, 3, 9, 11, 5, 7, 13, 15);
            }
        for (size_t b2 = 0; b2 < 2; ++b2)
            butterfly (r[0][b2], i[0][b2], r[1][b2], i[1][b2], first[0].re, first[0].im);
        for (size_t b1 = 0; b1 < 2; ++b1)
            butterfly (r[b1][0], i[b1][0], r[b1][1], i[b1][1], first[1 + b1].re, first[1 + b1].im);

        for (size_t c = 0; c < 2; ++c)
        {
            // The rows whose input bit 0 is c; exchanging their halves gives the
            // blocks of inputs j + c and j + c + 2.
            Float8 qr[2], qi[2];
            for (size_t b1 = 0; b1 < 2; ++b1)
            {
                if (c == 0)
                {
                    qr[b1] = __builtin_shufflevector (r[b1][0], r[b1][1], 0, 2, 8, 10, 4, 6, 12, 14);
                    qi[b1] = __builtin_shufflevector (i[b1][0], i[b1][1], 0, 2, 8, 10, 4, 6, 12, 14);
                }
                else
                {
                    qr[b1] = __builtin_shufflevector (r[b1][0], r[b1][1], 1, 3, 9, 11, 5, 7, 13, 15);
                    qi[b1] = __builtin_shufflevector (i[b1][0], i[b1][1], 1, 3, 9, 11, 5, 7, 13, 15);
                }
            }
            auto& low = blocks[reversed[j + c] / 8];
            auto& high = blocks[reversed[j + c + 2] / 8];
            low.re = __builtin_shufflevector (qr[0], qr[1], 0, 1, 2, 3, 8, 9, 10, 11);
            low.im = __builtin_shufflevector (qi[0], qi[1], 0, 1, 2, 3, 8, 9, 10, 11);
            high.re = __builtin_shufflevector (qr[0], qr[1], 4, 5, 6, 7, 12, 13, 14, 15);
            high.im = __builtin_shufflevector (qi[0], qi[1], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
}

// The `S` stages of half h, 2h, ... over the blocks (h >= 8), each finished block
// handed to `output` with its index. Blocks h / 8 apart meet; those at the same
// offset r within their group share the twiddles, so r is the outer loop and its
// twiddles are read once.
template <size_t S, typename Output>
__attribute__ ((always_inline)) inline void stages (const Block* blocks, const Block* later, size_t n, size_t half,
                                                    Output&& output)
{
    // The loops over rows and stages are unrolled so that the rows stay in registers.
    constexpr size_t rows = size_t (1) << S;
    const auto stride = half / 8, count = n / 8;
    for (size_t r = 0; r < stride; ++r)
    {
        // Stage t meets rows q and q + 2^t with twiddles w[2^t - 1 + q mod 2^t].
        Block w[rows - 1];
#pragma GCC unroll 4
        for (size_t t = 0; t < S; ++t)
#pragma GCC unroll 4
            for (size_t q = 0; q < (size_t (1) << t); ++q)
                w[(size_t (1) << t) - 1 + q] = later[(stride << t) - 1 + r + q * stride];

        for (size_t start = r; start < count; start += rows * stride)
        {
            Block b[rows];
#pragma GCC unroll 4
            for (size_t q = 0; q < rows; ++q)
                b[q] = blocks[start + q * stride];
#pragma GCC unroll 4
            for (size_t t = 0; t < S; ++t)
            {
                const size_t span = size_t (1) << t;
#pragma GCC unroll 4
                for (size_t q = 0; q < rows; ++q)
                    if ((q & span) == 0)
                    {
                        const auto& tw = w[span - 1 + (q & (span - 1))];
                        butterfly (b[q].re, b[q].im, b[q + span].re, b[q + span].im, tw.re, tw.im);
                    }
            }
#pragma GCC unroll 4
            for (size_t q = 0; q < rows; ++q)
                output (start + q * stride, b[q]);
        }
    }
}

STABWRIGHT_VECTOR_CLONES void twoStages (Block* blocks, const Block* later, size_t n, size_t half)
{
    stages<2> (blocks, later, n, half, [blocks] (size_t v, const Block& b) { blocks[v] = b; });
}

// The last one or two stages, written straight into the interleaved output.
template <size_t S>
__attribute__ ((always_inline)) inline void lastStagesInto (std::complex<float>* data, const Block* blocks,
                                                            const Block* later, size_t n, size_t half)
{
    auto* pairs = reinterpret_cast<float*> (data);
    stages<S> (blocks, later, n, half, [pairs] (size_t v, const Block& b)
    {
        store (pairs + 16 * v, __builtin_shufflevector (b.re, b.im, 0, 8, 1, 9, 4, 12, 5, 13));
        store (pairs + 16 * v + 8, __builtin_shufflevector (b.re, b.im, 2, 10, 3, 11, 6, 14, 7, 15));
    });
}

STABWRIGHT_VECTOR_CLONES void lastStageInto (std::complex<float>* data, const Block* blocks, const Block* later, size_t n,
                                             size_t half)
{
    lastStagesInto<1> (data, blocks, later, n, half);
}

STABWRIGHT_VECTOR_CLONES void lastTwoStagesInto (std::complex<float>* data, const Block* blocks, const Block* later,
                                                 size_t n, size_t half)
{
    lastStagesInto<2> (data, blocks, later, n, half);
}

// Lengths below 32: bit reversal, then the stages one by one in place.
void shortTransform (std::complex<float>* data, size_t n, const size_t* reversed)
{
    for (size_t i = 0; i < n; ++i)
        if (i < reversed[i])
            std::swap (data[i], data[reversed[i]]);

    auto* values = reinterpret_cast<float*> (data);
    for (size_t start = 0; start < n; start += 2)
    {
        auto* u = values + 2 * start;
        const float re = u[0], im = u[1];
        u[0] = re + u[2];
        u[1] = im + u[3];
        u[2] = re - u[2];
        u[3] = im - u[3];
    }
    for (size_t half = 2; half < n; half <<= 1)
        forEachTwiddle (half, [&] (size_t k, float wRe, float wIm)
        {
            for (size_t start = k; start < n; start += 2 * half)
            {
                auto* u = values + 2 * start;
                auto* v = u + 2 * half;
                butterfly (u[0], u[1], v[0], v[1], wRe, wIm);
            }
        });
}
}

void fftRadix2 (std::vector<std::complex<float>>& data)
{
    const auto n = data.size();
    if (n < 2)
        return;

    // Each analysis thread keeps its own tables and scratch.
    thread_local FftTables tables;
    thread_local std::vector<Block> scratch;
    tables.prepare (n);
    if (n < 32)
    {
        shortTransform (data.data(), n, tables.reversed.data());
        return;
    }
    scratch.resize (n / 8);

    auto* blocks = scratch.data();
    const auto* later = tables.later.data();
    firstThreeStages (data.data(), blocks, n, tables.reversed.data(), tables.first);
    size_t half = 8;
    for (; 8 * half <= n; half *= 4)
        twoStages (blocks, later, n, half);
    if (2 * half == n)
        lastStageInto (data.data(), blocks, later, n, half);
    else
        lastTwoStagesInto (data.data(), blocks, later, n, half);
}
