#include "stretch/MixedRadixFft.h"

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
constexpr double twoPi = 6.283185307179586476925286766559;

// Table angles are formed in double, rounded to float, and the entry is the float
// cosine and sine of the rounded angle.
void unitFromAngle (double angle, float& re, float& im)
{
    const auto a = static_cast<float> (angle);
    re = std::cos (a);
    im = std::sin (a);
}

template <std::size_t R>
void permuteRadix (const float* __restrict src, float* __restrict dst, std::size_t P)
{
    for (std::size_t r = 0; r < R; ++r)
        for (std::size_t j = 0; j < P; ++j)
            dst[r * P + j] = src[R * j + r];
}

// One radix-4 butterfly on already twiddled inputs; the inverse swaps the signs of
// the i D terms.
template <bool isInverse>
inline void butterfly4 (float x0r, float x0i, float y1r, float y1i, float y2r, float y2i, float y3r, float y3i,
                        float& o0r, float& o0i, float& o1r, float& o1i, float& o2r, float& o2i, float& o3r, float& o3i)
{
    const float ar = x0r + y2r, ai = x0i + y2i;
    const float br = x0r - y2r, bi = x0i - y2i;
    const float cr = y1r + y3r, ci = y1i + y3i;
    const float dr = y1r - y3r, di = y1i - y3i;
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
template <bool isInverse>
inline void rotate (float ar, float ai, float wr, float wi, float& outR, float& outI)
{
    if (isInverse)
        wi = -wi;
    outR = ar * wr - ai * wi;
    outI = ar * wi + ai * wr;
}
} // namespace

//==============================================================================
void PowerOfTwoFft::setSize (std::size_t n)
{
    const auto count = (3 * n) / 4;
    twiddles.assign (2 * count, 0.0f);
    for (std::size_t t = 0; t < count; ++t)
        unitFromAngle ((static_cast<double> (t) * -twoPi) / static_cast<double> (n), twiddles[2 * t], twiddles[2 * t + 1]);

    // Per level n' = 4, 16, ... (or 8, 32, ...) up to n: w1, w2, w3 for k < n'/4.
    levelOffsets.assign (64, 0);
    levelTwiddles.clear();
    for (std::size_t level = 4; level <= n; level *= 2)
    {
        const auto q = level / 4;
        const auto step = n / level;
        std::size_t log2Level = 0;
        while ((std::size_t { 1 } << log2Level) < level)
            ++log2Level;
        levelOffsets[log2Level] = levelTwiddles.size();
        levelTwiddles.resize (levelTwiddles.size() + 6 * q);
        float* w = levelTwiddles.data() + levelOffsets[log2Level];
        for (std::size_t r = 1; r <= 3; ++r)
            for (std::size_t k = 0; k < q; ++k)
            {
                w[(2 * r - 2) * q + k] = twiddles[2 * (r * k * step)];
                w[(2 * r - 1) * q + k] = twiddles[2 * (r * k * step) + 1];
            }
    }

    work.assign (2 * n, 0.0f);
}

void PowerOfTwoFft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    transform<false> (inRe, inIm, outRe, outIm);
}

void PowerOfTwoFft::inverse (const float* inRe, const float* inIm, float* outRe, float* outIm)
{
    transform<true> (inRe, inIm, outRe, outIm);
}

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
    pass<isInverse> (n, 1, inRe, inIm, outRe, outIm, work.data(), work.data() + n);
}

// For each j < s, the n-point transform of in[j + t s] goes to out[K s + j].
template <bool isInverse>
void PowerOfTwoFft::pass (std::size_t n, std::size_t s, const float* inRe, const float* inIm,
                          float* outRe, float* outIm, float* tmpRe, float* tmpIm)
{
    if (n >= 8)
    {
        pass<isInverse> (n / 4, 4 * s, inRe, inIm, tmpRe, tmpIm, outRe, outIm);
        combine4<isInverse> (n, s, tmpRe, tmpIm, outRe, outIm);
    }
    else if (n == 4)
    {
        combine4<isInverse> (4, s, inRe, inIm, outRe, outIm);
    }
    else if (n == 2)
    {
        const float* __restrict xr = inRe;
        const float* __restrict xi = inIm;
        float* __restrict yr = outRe;
        float* __restrict yi = outIm;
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
}

template <bool isInverse>
void PowerOfTwoFft::combine4 (std::size_t n, std::size_t s, const float* srcRe, const float* srcIm,
                              float* dstRe, float* dstIm) const
{
    const auto q = n / 4;
    std::size_t log2n = 0;
    while ((std::size_t { 1 } << log2n) < n)
        ++log2n;
    const float* __restrict w = levelTwiddles.data() + levelOffsets[log2n];
    const float* __restrict w1r = w;
    const float* __restrict w1i = w + q;
    const float* __restrict w2r = w + 2 * q;
    const float* __restrict w2i = w + 3 * q;
    const float* __restrict w3r = w + 4 * q;
    const float* __restrict w3i = w + 5 * q;
    const float* __restrict xr = srcRe;
    const float* __restrict xi = srcIm;
    float* __restrict yr = dstRe;
    float* __restrict yi = dstIm;

    if (s == 1)
    {
        // The top level: the butterflies run across k, reading the inputs four apart.
        STRETCH_INDEPENDENT_ITERATIONS
        for (std::size_t k = 0; k < q; ++k)
        {
            float y1r, y1i, y2r, y2i, y3r, y3i;
            rotate<isInverse> (xr[4 * k + 1], xi[4 * k + 1], w1r[k], w1i[k], y1r, y1i);
            rotate<isInverse> (xr[4 * k + 2], xi[4 * k + 2], w2r[k], w2i[k], y2r, y2i);
            rotate<isInverse> (xr[4 * k + 3], xi[4 * k + 3], w3r[k], w3i[k], y3r, y3i);
            butterfly4<isInverse> (xr[4 * k], xi[4 * k], y1r, y1i, y2r, y2i, y3r, y3i,
                                   yr[k], yi[k], yr[k + q], yi[k + q], yr[k + 2 * q], yi[k + 2 * q], yr[k + 3 * q], yi[k + 3 * q]);
        }
        return;
    }

    for (std::size_t k = 0; k < q; ++k)
    {
        const float a1r = w1r[k], a1i = w1i[k], a2r = w2r[k], a2i = w2i[k], a3r = w3r[k], a3i = w3i[k];
        const float* __restrict x0r = xr + 4 * k * s;
        const float* __restrict x0i = xi + 4 * k * s;
        float* __restrict o0r = yr + k * s;
        float* __restrict o0i = yi + k * s;
        const auto qs = q * s;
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

    work.assign (2 * n, 0.0f);
    inner.setSize (P);
    twiddleRe.assign ((m - 1) * P, 0.0f);
    twiddleIm.assign ((m - 1) * P, 0.0f);
    for (std::size_t r = 1; r < m; ++r)
        for (std::size_t i = 0; i < P; ++i)
            unitFromAngle (((static_cast<double> (i) * -twoPi) / static_cast<double> (P) * static_cast<double> (r)) / static_cast<double> (m),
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
            unitFromAngle ((static_cast<double> (t) * -twoPi) / static_cast<double> (m), genericTwiddles[2 * t], genericTwiddles[2 * t + 1]);
    }
}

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
    float* workIm = work.data() + n;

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
            finish3Blocks<isInverse> (outRe, outIm);
            break;
        case FftStepKind::finish5:
            finish5Blocks<isInverse> (outRe, outIm);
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
void MixedRadixFft::finish3Blocks (float* outRe, float* outIm)
{
    const auto P = powerOfTwo;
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

template <bool isInverse>
void MixedRadixFft::finish5Blocks (float* outRe, float* outIm)
{
    const auto P = powerOfTwo;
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
void permuteRadix3 (const float* src, float* dst, std::size_t P) { permuteRadix<3> (src, dst, P); }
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
void multiplyPointwise (float* outRe, float* outIm, const float* aRe, const float* aIm,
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
