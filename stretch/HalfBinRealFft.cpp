#include "stretch/HalfBinRealFft.h"

#include "stretch/FloatVector.h"
#include "stretch/VectorClones.h"

#include <type_traits>


// Each pass below is written once as a template over float and Float8: the vector
// loop takes eight values at a time and the scalar loop the rest, with the same
// operations in the same order, so both give the same bits.

namespace
{
constexpr double halfPi = 1.5707963267948966192313216916398;

// Interleaved pairs (x[2j], x[2j + 1]) for eight j, and back.
inline void deinterleave (const float* pairs, Float8& even, Float8& odd)
{
    Float8 a, b;
    load (a, pairs);
    load (b, pairs + 8);
    even = __builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    odd = __builtin_shufflevector (a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}

inline void interleave (float* pairs, const Float8& even, const Float8& odd)
{
    store (pairs, __builtin_shufflevector (even, odd, 0, 8, 1, 9, 2, 10, 3, 11));
    store (pairs + 8, __builtin_shufflevector (even, odd, 4, 12, 5, 13, 6, 14, 7, 15));
}

inline void deinterleave (const float* pairs, float& even, float& odd)
{
    even = pairs[0];
    odd = pairs[1];
}

inline void interleave (float* pairs, const float& even, const float& odd)
{
    pairs[0] = even;
    pairs[1] = odd;
}

inline void reverse (Float8& v)
{
    v = __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

inline void reverse (float&) {}

inline void loadValue (Float8& v, const float* p) { load (v, p); }
inline void loadValue (float& v, const float* p) { v = *p; }
inline void storeValue (float* p, const Float8& v) { store (p, v); }
inline void storeValue (float* p, const float& v) { *p = v; }

// The partners of k ... k + width - 1 are n - 1 - k down to n - width - k: the
// block from n - width - k read backwards.
template <typename T>
inline void loadPartners (T& v, const float* values, std::size_t n, std::size_t k)
{
    loadValue (v, values + n - sizeof (T) / sizeof (float) - k);
    reverse (v);
}

template <typename T>
inline void storePartners (float* values, std::size_t n, std::size_t k, const T& v)
{
    T reversed = v;
    reverse (reversed);
    storeValue (values + n - sizeof (T) / sizeof (float) - k, reversed);
}

// Runs body (T* tag, index) over [0, count): eight at a time while eight fit
// (T = Float8), then one at a time (T = float). The null tag only names T.
template <typename Body>
inline void forEachIndex (std::size_t count, const Body& body)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        body (static_cast<Float8*> (nullptr), i);
    for (; i < count; ++i)
        body (static_cast<float*> (nullptr), i);
}

// (time[2j] + i time[2j + 1]) x packTwiddles[j], written split.
STABWRIGHT_VECTOR_CLONES void packPass (std::size_t n, const float* time, const float* twRe, const float* twIm,
                                        float* outRe, float* outIm)
{
    forEachIndex (n, [&] (auto tag, std::size_t j)
    {
        using T = std::remove_pointer_t<decltype (tag)>;
        T xr, xi, wr, wi;
        deinterleave (time + 2 * j, xr, xi);
        loadValue (wr, twRe + j);
        loadValue (wi, twIm + j);
        storeValue (outRe + j, xr * wr - xi * wi);
        storeValue (outIm + j, xr * wi + xi * wr);
    });
}

// packedTime[j] x conj (packTwiddles[j]), interleaved into the frame.
STABWRIGHT_VECTOR_CLONES void unpackPass (std::size_t n, const float* inRe, const float* inIm, const float* twRe,
                                          const float* twIm, float* time)
{
    forEachIndex (n, [&] (auto tag, std::size_t j)
    {
        using T = std::remove_pointer_t<decltype (tag)>;
        T xr, xi, wr, wi;
        loadValue (xr, inRe + j);
        loadValue (xi, inIm + j);
        loadValue (wr, twRe + j);
        loadValue (wi, twIm + j);
        interleave (time + 2 * j, T (xr * wr + xi * wi), T (xi * wr - xr * wi));
    });
}

// Bins k and N - 1 - k are conjugate partners. The passes run for k <= N/2; the
// last rewrites the middle pair with the same values up to rounding, and its
// values are the ones that stay, so the vector loop stops short of the middle and
// the scalar loop ends with that pass.
template <typename Body>
inline void forEachPartnerPass (std::size_t n, const Body& body)
{
    forEachIndex (n / 2, body);
    body (static_cast<float*> (nullptr), n / 2);
}

STABWRIGHT_VECTOR_CLONES void separatePass (std::size_t n, const float* specRe, const float* specIm, const float* twRe,
                                            const float* twIm, float* spectrum)
{
    forEachPartnerPass (n, [&] (auto tag, std::size_t k)
    {
        using T = std::remove_pointer_t<decltype (tag)>;
        T ar, ai, br, bi, wr, wi;
        loadValue (ar, specRe + k);
        loadValue (ai, specIm + k);
        loadPartners (br, specRe, n, k);
        loadPartners (bi, specIm, n, k);
        loadValue (wr, twRe + k);
        loadValue (wi, twIm + k);
        const T er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
        const T dr = 0.5f * (ar - br), di = 0.5f * (ai + bi);
        const T qr = dr * wr - di * wi, qi = dr * wi + di * wr;
        interleave (spectrum + 2 * k, T (er + qr), T (ei + qi));
        T pr = er - qr, pi = qi - ei;
        reverse (pr);
        reverse (pi);
        interleave (spectrum + 2 * (n - sizeof (T) / sizeof (float) - k), pr, pi);
    });
}

STABWRIGHT_VECTOR_CLONES void mergePass (std::size_t n, const float* spectrum, const float* twRe, const float* twIm,
                                         float* outRe, float* outIm)
{
    forEachPartnerPass (n, [&] (auto tag, std::size_t k)
    {
        using T = std::remove_pointer_t<decltype (tag)>;
        T ar, ai, br, bi, wr, wi;
        deinterleave (spectrum + 2 * k, ar, ai);
        deinterleave (spectrum + 2 * (n - sizeof (T) / sizeof (float) - k), br, bi);
        reverse (br);
        reverse (bi);
        loadValue (wr, twRe + k);
        loadValue (wi, twIm + k);
        // a + conj b and a - conj b, then Q' = D' x conj (w).
        const T er = ar + br, ei = ai - bi;
        const T dr = ar - br, di = ai + bi;
        const T qr = dr * wr + di * wi, qi = di * wr - dr * wi;
        storeValue (outRe + k, T (er + qr));
        storeValue (outIm + k, T (ei + qi));
        storePartners (outRe, n, k, T (er - qr));
        storePartners (outIm, n, k, T (qi - ei));
    });
}
} // namespace

void HalfBinRealFft::setSize (std::size_t size)
{
    const auto n = size / 2;
    bins = n;
    complexFft.setSize (n);
    packedSpectrum.assign (splitLength (n), 0.0f);
    packedTime.assign (splitLength (n), 0.0f);

    const auto splitCount = size / 4 + 1;
    splitTwiddles.assign (2 * splitCount, 0.0f);
    for (std::size_t k = 0; k < splitCount; ++k)
        unitFromAngle ((-fftTwoPi / static_cast<double> (size)) * (static_cast<double> (k) + 0.5) - halfPi, splitTwiddles[k],
                       splitTwiddles[splitCount + k]);

    packTwiddles.assign (2 * n, 0.0f);
    for (std::size_t j = 0; j < n; ++j)
        unitFromAngle ((static_cast<double> (j) * -fftTwoPi) / static_cast<double> (size), packTwiddles[j], packTwiddles[n + j]);
}

void HalfBinRealFft::forwardStep (std::size_t step, const float* time, std::complex<float>* spectrum)
{
    const auto n = bins;
    float* timeRe = packedTime.data();
    float* timeIm = packedTime.data() + imaginaryOffset (n);
    float* specRe = packedSpectrum.data();
    float* specIm = packedSpectrum.data() + imaginaryOffset (n);

    if (step == 0)
        packPass (n, time, packTwiddles.data(), packTwiddles.data() + n, timeRe, timeIm);
    else if (step <= complexFft.steps())
        complexFft.forwardStep (complexFft.step (step - 1), timeRe, timeIm, specRe, specIm);
    else
        separatePass (n, specRe, specIm, splitTwiddles.data(), splitTwiddles.data() + splitTwiddles.size() / 2,
                      reinterpret_cast<float*> (spectrum));
}

void HalfBinRealFft::inverseStep (std::size_t step, const std::complex<float>* spectrum, float* time)
{
    const auto n = bins;
    float* timeRe = packedTime.data();
    float* timeIm = packedTime.data() + imaginaryOffset (n);
    float* specRe = packedSpectrum.data();
    float* specIm = packedSpectrum.data() + imaginaryOffset (n);

    if (step == 0)
        mergePass (n, reinterpret_cast<const float*> (spectrum), splitTwiddles.data(),
                   splitTwiddles.data() + splitTwiddles.size() / 2, specRe, specIm);
    else if (step <= complexFft.steps())
        complexFft.inverseStep (complexFft.step (step - 1), specRe, specIm, timeRe, timeIm);
    else
        unpackPass (n, timeRe, timeIm, packTwiddles.data(), packTwiddles.data() + n, time);
}
