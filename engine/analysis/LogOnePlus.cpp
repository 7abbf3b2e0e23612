#include "engine/analysis/LogOnePlus.h"

#include "stretch/VectorClones.h"

#include <cstdint>
#include <cstring>

namespace
{
template <typename To, typename From>
To bitsAs (From value)
{
    To result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}

constexpr std::uint64_t sqrtHalfBits = 0x3fe6a09e667f3bcdull; // sqrt (0.5)
constexpr std::uint64_t mantissaMask = 0x000fffffffffffffull;
constexpr std::uint64_t twoTo52Bits = 0x4330000000000000ull;  // 2^52: an integer added to it is its low bits
constexpr double ln2 = 0.69314718055994530942;
} // namespace

// u = 1 + v = 2^k f with f in [sqrt (0.5), sqrt (2)); log f = 2 atanh s with
// s = (f - 1) / (f + 1), |s| <= 0.1716, whose series to s^13 leaves 1e-12; the part
// of v that 1 + v rounded away comes back as (v - (u - 1)) / u. Straight-line
// arithmetic on the bits, so the loop vectorises.
STABWRIGHT_VECTOR_CLONES void logOnePlus (const float* in, float* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double v = (double) in[i];
        const double u = 1.0 + v;
        const auto shifted = bitsAs<std::uint64_t> (u) - sqrtHalfBits;
        const double k = bitsAs<double> ((shifted >> 52) + twoTo52Bits) - 4503599627370496.0;
        const double f = bitsAs<double> ((shifted & mantissaMask) + sqrtHalfBits);

        const double s = (f - 1.0) / (f + 1.0), s2 = s * s;
        const double series = 1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13))))));
        out[i] = (float) (k * ln2 + 2.0 * s * series + (v - (u - 1.0)) / u);
    }
}
