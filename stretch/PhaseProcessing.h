#pragma once

#include <cmath>
#include <complex>
#include <cstddef>

// Records of the stretcher's spectral work.

// Chunks of the energy smoothing passes filtered side by side.
constexpr std::size_t smoothingLanes = 8;

// One bin of one channel.
struct BinState
{
    std::complex<float> input;         // new input spectrum value
    std::complex<float> previousInput; // input value of the analysis one hop earlier
    std::complex<float> output;        // output value, kept from block to block
    float energy = 0.0f;               // |input|^2
};

// One output bin of one channel.
struct BinPrediction
{
    float energy = 0.0f;       // predicted energy
    std::complex<float> input; // input value read at the bin's source position
};

// The fractional input bin an output bin reads, the slope of the map there, and
// the phase one hop adds at the position the bin's nearest peak shift points to.
struct BinSource
{
    float sourceBin = 0.0f;
    float gain = 1.0f;
    std::complex<float> hopRotation { 1.0f, 0.0f };
};

// A spectral peak: its energy-weighted centre and the bin it is moved to.
struct PeakPair
{
    float inputBin = 0.0f;
    float outputBin = 0.0f;
};

// e^(2 pi i turns), with the whole turns removed in double before the float
// cosine and sine.
inline std::complex<float> rotationByTurns (double turns)
{
    const auto angle = static_cast<float> ((turns - std::floor (turns)) * 6.283185307179586476925286766559);
    return { std::cos (angle), std::sin (angle) };
}

// a + (b - a) f, the blend every interpolation of spectral values uses.
template <typename Value>
inline Value blend (Value a, Value b, float f)
{
    return a + (b - a) * f;
}

// True when x lies in [0, count - 1): both neighbours of x are entries.
inline bool hasInnerNeighbours (float x, std::size_t count)
{
    return x >= 0.0f && x < static_cast<float> (count) - 1.0f;
}

// Linear interpolation of value(i) at the fractional index x over count entries;
// indices outside [0, count) contribute 0, so positions at or below -1 and at or
// above count (and NaN) read 0.
template <typename Value, typename Read>
inline Value interpolateAt (float x, std::size_t count, Read read)
{
    // Both neighbours inside: the common case, without the edge tests.
    if (hasInnerNeighbours (x, count))
    {
        const auto i = static_cast<std::size_t> (x);
        return blend (read (i), read (i + 1), x - static_cast<float> (i));
    }
    // The range test comes first, so far-off positions (jittered first blocks)
    // are never converted to an integer.
    if (! (x > -1.0f && x < static_cast<float> (count)))
        return Value {};
    auto i = static_cast<long> (x); // truncation; one less for negative fractions
    if (x < static_cast<float> (i))
        --i;
    const float f = x - static_cast<float> (i);
    const Value a = i >= 0 ? read (static_cast<std::size_t> (i)) : Value {};
    const Value b = static_cast<std::size_t> (i + 1) < count ? read (static_cast<std::size_t> (i + 1)) : Value {};
    return blend (a, b, f);
}
