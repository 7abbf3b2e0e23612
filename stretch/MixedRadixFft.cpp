#include "stretch/MixedRadixFft.h"

#include "stretch/FloatVector.h"
#include "stretch/VectorClones.h"

#include <algorithm>
#include <cmath>

// The butterfly loops read and write disjoint rows of the same arrays; tell the
// compiler the iterations are independent so that it vectorises them.
#if defined(__clang__)
#define STRETCH_INDEPENDENT_ITERATIONS _Pragma ("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define STRETCH_INDEPENDENT_ITERATIONS _Pragma ("GCC ivdep")
#else
#define STRETCH_INDEPENDENT_ITERATIONS
#endif

namespace
{

// One radix-4 butterfly on already twiddled inputs; the inverse swaps the signs of
// the i D terms. T is float or Float8: the same operations in every lane.
template <bool isInverse, typename T>
inline void butterfly4 (const T& x0r, const T& x0i, const T& y1r, const T& y1i, const T& y2r, const T& y2i,
                        const T& y3r, const T& y3i, T& o0r, T& o0i, T& o1r, T& o1i, T& o2r, T& o2i, T& o3r, T& o3i)
{
    const T ar = x0r + y2r, ai = x0i + y2i;
    const T br = x0r - y2r, bi = x0i - y2i;
    const T cr = y1r + y3r, ci = y1i + y3i;
    const T dr = y1r - y3r, di = y1i - y3i;
    o0r = ar + cr;
    o0i = ai + ci;
    o2r = ar - cr;
    o2i = ai - ci;
    // B - i D = (br + di, bi - dr); B + i D = (br - di, bi + dr).
    if (isInverse)
    {
        o1r = br - di; o1i = bi + dr;
        o3r = br + di; o3i = bi - dr;
    }
    else
    {
        o1r = br + di; o1i = bi - dr;
        o3r = br - di; o3i = bi + dr;
    }
}

// a x w, or a x conj(w) for the inverse.
template <bool isInverse, typename T>
inline void rotate (const T& ar, const T& ai, const T& wr, const T& w, T& outR, T& outI)
{
    const T wi = isInverse ? -w : w;
    outR = ar * wr - ai * wi;
    outI = ar * wi + ai * wr;
}

// One radix-4 level of the inner transform, from src into dst: for k < q and
// j < s, the values src[(4k + r) s + j] times w_r(k) combine into
// dst[(k + t q) s + j]. The level's twiddles w lie as six runs of q: the real and
// imaginary parts of w1, w2 and w3. Each kernel below walks one shape of level
// with its loads and stores contiguous, so that it vectorises.
struct LevelTwiddles
{
    LevelTwiddles (const float* w, std::size_t q)
        : r1 (w), i1 (w + q), r2 (w + 2 * q), i2 (w + 3 * q), r3 (w + 4 * q), i3 (w + 5 * q) {}
    const float* __restrict r1;
    const float* __restrict i1;
    const float* __restrict r2;
    const float* __restrict i2;
    const float* __restrict r3;
    const float* __restrict i3;
};

template <bool isInverse, std::size_t fixedStride>
STABWRIGHT_VECTOR_CLONES void combineColumns (std::size_t q, std::size_t stride, const float* srcRe, const float* srcIm,
                                              float* dstRe, float* dstIm, const float* twiddles)
{
    const auto s = fixedStride != 0 ? fixedStride : stride;
    const LevelTwiddles w (twiddles, q);
    const auto qs = q * s;
    for (std::size_t k = 0; k < q; ++k)
    {
        const float a1r = w.r1[k], a1i = w.i1[k], a2r = w.r2[k], a2i = w.i2[k], a3r = w.r3[k], a3i = w.i3[k];
        const float* __restrict x0r = srcRe + 4 * k * s;
        const float* __restrict x0i = srcIm + 4 * k * s;
        float* __restrict o0r = dstRe + k * s;
        float* __restrict o0i = dstIm + k * s;
        STRETCH_INDEPENDENT_ITERATIONS
        for (std::size_t j = 0; j < s; ++j)
        {
            float y1r, y1i, y2r, y2i, y3r, y3i;
            rotate<isInverse> (x0r[s + j], x0i[s + j], a1r, a1i, y1r, y1i);
            rotate<isInverse> (x0r[2 * s + j], x0i[2 * s + j], a2r, a2i, y2r, y2i);
            rotate<isInverse> (x0r[3 * s + j], x0i[3 * s + j], a3r, a3i, y3r, y3i);
            butterfly4<isInverse> (x0r[j], x0i[j], y1r, y1i, y2r, y2i, y3r, y3i,
                                   o0r[j], o0i[j], o0r[qs + j], o0i[qs + j], o0r[2 * qs + j], o0i[2 * qs + j],
                                   o0r[3 * qs + j], o0i[3 * qs + j]);
        }
    }
}

// The two top levels (strides 4 and 1) in one pass, eight k of the stride-4 level
// at a time. The 16 values one k reads form a row of 16, so eight rows are
// transposed into 16 vectors whose lanes are those eight k; from there on every
// twiddle load and every store is a contiguous run of eight. Needs n/16 to be a
// multiple of 8.
template <bool isInverse>
STABWRIGHT_VECTOR_CLONES void combineTopTwo (std::size_t n, const float* srcRe, const float* srcIm, float* dstRe,
                                             float* dstIm, const float* twiddlesBelow, const float* twiddlesTop)
{
    const auto qa = n / 16, qb = n / 4;
    const LevelTwiddles wa (twiddlesBelow, qa), wb (twiddlesTop, qb);
    for (std::size_t k = 0; k < qa; k += 8)
    {
        // x[c], lane l: src[16 (k + l) + c], with c = 4 r + j (r the input, j the column).
        Float8 xr[16], xi[16];
        for (std::size_t half = 0; half < 2; ++half)
        {
            for (std::size_t l = 0; l < 8; ++l)
            {
                load (xr[8 * half + l], srcRe + 16 * (k + l) + 8 * half);
                load (xi[8 * half + l], srcIm + 16 * (k + l) + 8 * half);
            }
            transpose (xr + 8 * half);
            transpose (xi + 8 * half);
        }

        // The stride-4 level: column j gives outputs (k + t qa, j) for t < 4.
        Float8 or_[4][4], oi[4][4]; // [t][j]
        {
            Float8 a1r, a1i, a2r, a2i, a3r, a3i;
            load (a1r, wa.r1 + k); load (a1i, wa.i1 + k);
            load (a2r, wa.r2 + k); load (a2i, wa.i2 + k);
            load (a3r, wa.r3 + k); load (a3i, wa.i3 + k);
            for (std::size_t j = 0; j < 4; ++j)
            {
                Float8 y1r, y1i, y2r, y2i, y3r, y3i;
                rotate<isInverse> (xr[4 + j], xi[4 + j], a1r, a1i, y1r, y1i);
                rotate<isInverse> (xr[8 + j], xi[8 + j], a2r, a2i, y2r, y2i);
                rotate<isInverse> (xr[12 + j], xi[12 + j], a3r, a3i, y3r, y3i);
                butterfly4<isInverse> (xr[j], xi[j], y1r, y1i, y2r, y2i, y3r, y3i, or_[0][j], oi[0][j], or_[1][j],
                                       oi[1][j], or_[2][j], oi[2][j], or_[3][j], oi[3][j]);
            }
        }

        // The top level at k + t qa reads the four columns of row t.
        for (std::size_t t = 0; t < 4; ++t)
        {
            const auto kb = k + t * qa;
            Float8 a1r, a1i, a2r, a2i, a3r, a3i;
            load (a1r, wb.r1 + kb); load (a1i, wb.i1 + kb);
            load (a2r, wb.r2 + kb); load (a2i, wb.i2 + kb);
            load (a3r, wb.r3 + kb); load (a3i, wb.i3 + kb);
            Float8 y1r, y1i, y2r, y2i, y3r, y3i, o0r, o0i, o1r, o1i, o2r, o2i, o3r, o3i;
            rotate<isInverse> (or_[t][1], oi[t][1], a1r, a1i, y1r, y1i);
            rotate<isInverse> (or_[t][2], oi[t][2], a2r, a2i, y2r, y2i);
            rotate<isInverse> (or_[t][3], oi[t][3], a3r, a3i, y3r, y3i);
            butterfly4<isInverse> (or_[t][0], oi[t][0], y1r, y1i, y2r, y2i, y3r, y3i, o0r, o0i, o1r, o1i, o2r, o2i, o3r, o3i);
            store (dstRe + kb, o0r); store (dstIm + kb, o0i);
            store (dstRe + kb + qb, o1r); store (dstIm + kb + qb, o1i);
            store (dstRe + kb + 2 * qb, o2r); store (dstIm + kb + 2 * qb, o2i);
            store (dstRe + kb + 3 * qb, o3r); store (dstIm + kb + 3 * qb, o3i);
        }
    }
}

template <bool isInverse>
void combineLevel (std::size_t q, std::size_t s, const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                   const float* twiddles)
{
    switch (s)
    {
        case 16: combineColumns<isInverse, 16> (q, s, srcRe, srcIm, dstRe, dstIm, twiddles); break;
        case 64: combineColumns<isInverse, 64> (q, s, srcRe, srcIm, dstRe, dstIm, twiddles); break;
        case 256: combineColumns<isInverse, 256> (q, s, srcRe, srcIm, dstRe, dstIm, twiddles); break;
        case 1024: combineColumns<isInverse, 1024> (q, s, srcRe, srcIm, dstRe, dstIm, twiddles); break;
        default: combineColumns<isInverse, 0> (q, s, srcRe, srcIm, dstRe, dstIm, twiddles); break;
    }
}

// The radix-2 stage that odd powers of two start with (both directions).
STABWRIGHT_VECTOR_CLONES void radix2Stage (std::size_t s, const float* srcRe, const float* srcIm, float* dstRe, float* dstIm)
{
    const float* __restrict xr = srcRe;
    const float* __restrict xi = srcIm;
    float* __restrict yr = dstRe;
    float* __restrict yi = dstIm;
    STRETCH_INDEPENDENT_ITERATIONS
    for (std::size_t j = 0; j < s; ++j)
    {
        const float ar = xr[j], ai = xi[j], br = xr[j + s], bi = xi[j + s];
        yr[j] = ar + br;
        yi[j] = ai + bi;
        yr[j + s] = ar - br;
        yi[j + s] = ai - bi;
    }
}

std::size_t log2Of (std::size_t n)
{
    std::size_t bits = 0;
    while ((std::size_t { 1 } << bits) < n)
        ++bits;
    return bits;
}
} // namespace

//==============================================================================
void unitFromAngle (double angle, float& re, float& im)
{
    const auto a = static_cast<float> (angle);
    re = std::cos (a);
    im = std::sin (a);
}

void PowerOfTwoFft::setSize (std::size_t n)
{
    length = n;
    const auto count = (3 * n) / 4;
    twiddles.assign (2 * count, 0.0f);
    for (std::size_t t = 0; t < count; ++t)
        unitFromAngle ((static_cast<double> (t) * -fftTwoPi) / static_cast<double> (n), twiddles[2 * t], twiddles[2 * t + 1]);

    // Per level n' = 4, 16, ... (or 8, 32, ...) up to n: w1, w2, w3 for k < n'/4,
    // entry r k (n/n') of the table.
    levelOffsets.assign (log2Of (n) + 1, 0);
    levelTwiddles.clear();
    for (std::size_t level = log2Of (n) % 2 == 0 ? 4 : 8; level <= n; level *= 4)
    {
        const auto q = level / 4;
        const auto step = n / level;
        levelOffsets[log2Of (level)] = levelTwiddles.size();
        levelTwiddles.resize (levelTwiddles.size() + 6 * q);
        float* w = levelTwiddles.data() + levelOffsets[log2Of (level)];
        for (std::size_t r = 1; r <= 3; ++r)
            for (std::size_t k = 0; k < q; ++k)
            {
                w[(2 * r - 2) * q + k] = twiddles[2 * (r * k * step)];
                w[(2 * r - 1) * q + k] = twiddles[2 * (r * k * step) + 1];
            }
    }

    work.assign (splitLength (n), 0.0f);
}

void PowerOfTwoFft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    transform<false> (inRe, inIm, outRe, outIm);
}

void PowerOfTwoFft::inverse (const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    transform<true> (inRe, inIm, outRe, outIm);
}

// The levels run from the smallest (n' = 2 or 4, stride n/n') to the top (n' = n,
// stride 1), each from the buffer the one below wrote; the two top levels share
// one pass where their kernel applies. The top pass writes out and the passes
// below it alternate between the work buffer and out, the lowest reading in.
template <bool isInverse>
void PowerOfTwoFft::transform (const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    const auto n = size();
    if (n <= 1)
    {
        outRe[0] = inRe[0];
        outIm[0] = inIm[0];
        return;
    }

    const auto bits = log2Of (n);
    const auto levels = (bits + 1) / 2;
    const bool fuseTop = n >= 128;
    const auto twiddlesOf = [&] (std::size_t level) { return levelTwiddles.data() + levelOffsets[bits - 2 * level]; };

    const float* srcRe = inRe;
    const float* srcIm = inIm;
    for (std::size_t level = levels; level-- > 0;)
    {
        const auto pass = fuseTop ? std::max (level, std::size_t { 1 }) - 1 : level;
        float* dstRe = pass % 2 == 0 ? outRe : work.data();
        float* dstIm = pass % 2 == 0 ? outIm : work.data() + imaginaryOffset (n);
        const auto s = std::size_t { 1 } << (2 * level); // stride of this level
        if (fuseTop && level == 1)
        {
            combineTopTwo<isInverse> (n, srcRe, srcIm, dstRe, dstIm, twiddlesOf (1), twiddlesOf (0));
            break;
        }
        if (n / s == 2)
            radix2Stage (s, srcRe, srcIm, dstRe, dstIm);
        else
            combineLevel<isInverse> (n / s / 4, s, srcRe, srcIm, dstRe, dstIm, twiddlesOf (level));
        srcRe = dstRe;
        srcIm = dstIm;
    }
}

//==============================================================================
void MixedRadixFft::setSize (std::size_t n)
{
    oddFactor = n;
    powerOfTwo = 1;
    genericTwiddles.clear();
    genericWork.clear();
    plan.clear();
    if (n == 0)
        return;

    while (oddFactor % 2 == 0)
    {
        powerOfTwo *= 2;
        oddFactor /= 2;
    }
    const auto P = powerOfTwo;
    const auto m = oddFactor;

    work.assign (splitLength (n), 0.0f);
    inner.setSize (P);
    twiddleRe.assign ((m - 1) * P, 0.0f);
    twiddleIm.assign ((m - 1) * P, 0.0f);
    for (std::size_t r = 1; r < m; ++r)
        for (std::size_t i = 0; i < P; ++i)
            unitFromAngle (((static_cast<double> (i) * -fftTwoPi) / static_cast<double> (P) * static_cast<double> (r)) / static_cast<double> (m),
                           twiddleRe[(r - 1) * P + i], twiddleIm[(r - 1) * P + i]);

    const auto add = [this] (FftStepKind kind, std::uint64_t offset = 0)
    { plan.push_back ({ static_cast<std::int32_t> (kind), offset }); };

    if (m == 1)
    {
        add (FftStepKind::whole);
        return;
    }

    add (m == 3 ? FftStepKind::permute3 : m == 5 ? FftStepKind::permute5 : FftStepKind::permuteGeneric);
    add (FftStepKind::firstBlock);
    for (std::size_t r = 1; r < m; ++r)
        add (FftStepKind::nextBlock, r * P);
    add (FftStepKind::twiddle);
    const auto finish = m == 3 ? FftStepKind::finish3 : m == 5 ? FftStepKind::finish5 : FftStepKind::finishGeneric;
    add (finish);

    if (finish == FftStepKind::finishGeneric)
    {
        genericWork.assign (2 * m, 0.0f);
        genericTwiddles.assign (2 * m, 0.0f);
        for (std::size_t t = 0; t < m; ++t)
            unitFromAngle ((static_cast<double> (t) * -fftTwoPi) / static_cast<double> (m), genericTwiddles[2 * t], genericTwiddles[2 * t + 1]);
    }
}

namespace
{
// The 3-point DFTs across the three blocks of P.
template <bool isInverse>
STABWRIGHT_VECTOR_CLONES void finish3Blocks (float* outRe, float* outIm, std::size_t P)
{
    const double negated = -std::sqrt (0.75);
    const auto c = static_cast<float> (isInverse ? negated * -1.0 : negated);
    float* __restrict r0 = outRe;
    float* __restrict i0 = outIm;
    float* __restrict r1 = outRe + P;
    float* __restrict i1 = outIm + P;
    float* __restrict r2 = outRe + 2 * P;
    float* __restrict i2 = outIm + 2 * P;
    STRETCH_INDEPENDENT_ITERATIONS
    for (std::size_t i = 0; i < P; ++i)
    {
        const float x0r = r0[i], x0i = i0[i], x1r = r1[i], x1i = i1[i], x2r = r2[i], x2i = i2[i];
        const float tr = x0r - 0.5f * (x1r + x2r);
        const float ti = x0i - 0.5f * (x1i + x2i);
        const float ur = c * (x1r - x2r);
        const float ui = c * (x1i - x2i);
        r0[i] = x0r + x1r + x2r;
        i0[i] = x0i + x1i + x2i;
        // t + i u and t - i u.
        r1[i] = tr - ui;
        i1[i] = ti + ur;
        r2[i] = tr + ui;
        i2[i] = ti - ur;
    }
}

// The 5-point DFTs across the five blocks of P.
template <bool isInverse>
STABWRIGHT_VECTOR_CLONES void finish5Blocks (float* outRe, float* outIm, std::size_t P)
{
    constexpr float c1 = 0.309017f, c2 = 0.809017f, s1 = 0.95105654f, s2 = 0.58778524f;
    float* __restrict r0 = outRe;
    float* __restrict i0 = outIm;
    float* __restrict r1 = outRe + P;
    float* __restrict i1 = outIm + P;
    float* __restrict r2 = outRe + 2 * P;
    float* __restrict i2 = outIm + 2 * P;
    float* __restrict r3 = outRe + 3 * P;
    float* __restrict i3 = outIm + 3 * P;
    float* __restrict r4 = outRe + 4 * P;
    float* __restrict i4 = outIm + 4 * P;
    STRETCH_INDEPENDENT_ITERATIONS
    for (std::size_t i = 0; i < P; ++i)
    {
        const float x0r = r0[i], x0i = i0[i];
        const float pr = r1[i] + r4[i], pi = i1[i] + i4[i]; // x1 + x4
        const float mr = r1[i] - r4[i], mi = i1[i] - i4[i]; // x1 - x4
        const float qr = r2[i] + r3[i], qi = i2[i] + i3[i]; // x2 + x3
        const float nr = r2[i] - r3[i], ni = i2[i] - i3[i]; // x2 - x3
        const float a1r = x0r + c1 * pr - c2 * qr, a1i = x0i + c1 * pi - c2 * qi;
        const float a2r = x0r - c2 * pr + c1 * qr, a2i = x0i - c2 * pi + c1 * qi;
        // v1 = s1 (x1 - x4) + s2 (x2 - x3), v2 = s2 (x1 - x4) - s1 (x2 - x3);
        // b = -i v forward, +i v inverse.
        const float v1r = s1 * mr + s2 * nr, v1i = s1 * mi + s2 * ni;
        const float v2r = s2 * mr - s1 * nr, v2i = s2 * mi - s1 * ni;
        const float sign = isInverse ? 1.0f : -1.0f;
        const float b1r = -sign * v1i, b1i = sign * v1r;
        const float b2r = -sign * v2i, b2i = sign * v2r;
        r0[i] = x0r + pr + qr;
        i0[i] = x0i + pi + qi;
        r1[i] = a1r + b1r; i1[i] = a1i + b1i;
        r4[i] = a1r - b1r; i4[i] = a1i - b1i;
        r2[i] = a2r + b2r; i2[i] = a2i + b2i;
        r3[i] = a2r - b2r; i3[i] = a2i - b2i;
    }
}

} // namespace

void MixedRadixFft::forwardStep (FftStep step, const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    runStep<false> (step, inRe, inIm, outRe, outIm);
}

void MixedRadixFft::inverseStep (FftStep step, const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    runStep<true> (step, inRe, inIm, outRe, outIm);
}

template <bool isInverse>
void MixedRadixFft::runStep (FftStep step, const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    const auto P = powerOfTwo;
    const auto n = size();
    float* workRe = work.data();
    float* workIm = work.data() + imaginaryOffset (n);

    const auto transformBlock = [&] (std::size_t offset)
    {
        if (isInverse)
            inner.inverse (workRe + offset, workIm + offset, outRe + offset, outIm + offset);
        else
            inner.forward (workRe + offset, workIm + offset, outRe + offset, outIm + offset);
    };

    switch (static_cast<FftStepKind> (step.kind))
    {
        case FftStepKind::whole:
            if (isInverse)
                inner.inverse (inRe, inIm, outRe, outIm);
            else
                inner.forward (inRe, inIm, outRe, outIm);
            break;
        case FftStepKind::permute3:
            permuteRadix3 (inRe, workRe, P);
            permuteRadix3 (inIm, workIm, P);
            break;
        case FftStepKind::permute5:
            permuteRadix5 (inRe, workRe, P);
            permuteRadix5 (inIm, workIm, P);
            break;
        case FftStepKind::permuteGeneric:
            permuteGeneric (inRe, inIm, workRe, workIm, oddFactor, P);
            break;
        case FftStepKind::firstBlock:
            transformBlock (0);
            break;
        case FftStepKind::nextBlock:
            transformBlock (static_cast<std::size_t> (step.offset));
            break;
        case FftStepKind::twiddle:
            if (isInverse)
                multiplyConjugateTwiddles (outRe + P, outIm + P, outRe + P, outIm + P, twiddleRe.data(), twiddleIm.data(), n - P);
            else
                multiplyTwiddles (outRe + P, outIm + P, outRe + P, outIm + P, twiddleRe.data(), twiddleIm.data(), n - P);
            break;
        case FftStepKind::finish3:
            finish3Blocks<isInverse> (outRe, outIm, P);
            break;
        case FftStepKind::finish5:
            finish5Blocks<isInverse> (outRe, outIm, P);
            break;
        case FftStepKind::finishGeneric:
            finishGenericBlocks<isInverse> (outRe, outIm);
            break;
        case FftStepKind::permute2:
        case FftStepKind::permute4:
        case FftStepKind::finish2:
        case FftStepKind::finish4:
        default:
            break;
    }
}

template <bool isInverse>
void MixedRadixFft::finishGenericBlocks (float* outRe, float* outIm)
{
    const auto P = powerOfTwo;
    const auto m = oddFactor;
    float* gr = genericWork.data();
    float* gi = genericWork.data() + m;
    const float* g = genericTwiddles.data();
    for (std::size_t i = 0; i < P; ++i)
    {
        float sumR = 0.0f, sumI = 0.0f;
        for (std::size_t r = 0; r < m; ++r)
        {
            gr[r] = outRe[i + r * P];
            gi[r] = outIm[i + r * P];
            sumR += gr[r];
            sumI += gi[r];
        }
        outRe[i] = sumR;
        outIm[i] = sumI;
        for (std::size_t s = 1; s < m; ++s)
        {
            float accR = gr[0], accI = gi[0];
            for (std::size_t r = 1; r < m; ++r)
            {
                float yr, yi;
                const auto t = (r * s) % m;
                rotate<isInverse> (gr[r], gi[r], g[2 * t], g[2 * t + 1], yr, yi);
                accR += yr;
                accI += yi;
            }
            outRe[i + s * P] = accR;
            outIm[i + s * P] = accI;
        }
    }
}

//==============================================================================
namespace
{
template <std::size_t R>
STABWRIGHT_VECTOR_CLONES void permuteRadix (const float* __restrict src, float* __restrict dst, std::size_t P)
{
    for (std::size_t r = 0; r < R; ++r)
        for (std::size_t j = 0; j < P; ++j)
            dst[r * P + j] = src[R * j + r];
}

// Eight j at a time: the 24 values src[3 j + r] of three loads are sorted by r
// with two shuffles each.
STABWRIGHT_VECTOR_CLONES void permuteRadix3Vectors (const float* src, float* dst, std::size_t P)
{
    const auto whole = P - P % 8;
    for (std::size_t j = 0; j < whole; j += 8)
    {
        Float8 a, b, c;
        load (a, src + 3 * j);
        load (b, src + 3 * j + 8);
        load (c, src + 3 * j + 16);
        const Float8 ab0 = __builtin_shufflevector (a, b, 0, 3, 6, 9, 12, 15, 0, 0);
        const Float8 ab1 = __builtin_shufflevector (a, b, 1, 4, 7, 10, 13, 0, 0, 0);
        const Float8 ab2 = __builtin_shufflevector (a, b, 2, 5, 8, 11, 14, 0, 0, 0);
        store (dst + j, __builtin_shufflevector (ab0, c, 0, 1, 2, 3, 4, 5, 10, 13));
        store (dst + P + j, __builtin_shufflevector (ab1, c, 0, 1, 2, 3, 4, 8, 11, 14));
        store (dst + 2 * P + j, __builtin_shufflevector (ab2, c, 0, 1, 2, 3, 4, 9, 12, 15));
    }
    for (std::size_t j = whole; j < P; ++j)
        for (std::size_t r = 0; r < 3; ++r)
            dst[r * P + j] = src[3 * j + r];
}
} // namespace

void permuteRadix3 (const float* src, float* dst, std::size_t P) { permuteRadix3Vectors (src, dst, P); }
void permuteRadix5 (const float* src, float* dst, std::size_t P) { permuteRadix<5> (src, dst, P); }

void permuteGeneric (const float* inRe, const float* inIm, float* workRe, float* workIm, std::size_t m, std::size_t P)
{
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t j = 0; j < P; ++j)
        {
            workRe[r * P + j] = inRe[m * j + r];
            workIm[r * P + j] = inIm[m * j + r];
        }
}

namespace
{
template <bool conjugate>
STABWRIGHT_VECTOR_CLONES void multiplyPointwise (float* outRe, float* outIm, const float* aRe, const float* aIm,
                        const float* __restrict bRe, const float* __restrict bIm, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        float yr, yi;
        rotate<conjugate> (aRe[i], aIm[i], bRe[i], bIm[i], yr, yi);
        outRe[i] = yr;
        outIm[i] = yi;
    }
}
} // namespace

void multiplyTwiddles (float* outRe, float* outIm, const float* aRe, const float* aIm,
                       const float* bRe, const float* bIm, std::size_t count)
{
    multiplyPointwise<false> (outRe, outIm, aRe, aIm, bRe, bIm, count);
}

void multiplyConjugateTwiddles (float* outRe, float* outIm, const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm, std::size_t count)
{
    multiplyPointwise<true> (outRe, outIm, aRe, aIm, bRe, bIm, count);
}
