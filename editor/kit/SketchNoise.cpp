/*
 * Hashes a seed and an integer position to a repeatable value, and blends neighbouring values into
 * a smooth curve.
 */
#include "editor/kit/SketchNoise.h"

#include <cmath>
#include <cstdint>

float latticeValue (int seed, int n)
{
    // Unsigned arithmetic: the hash relies on wrap-around.
    auto h = (uint32_t) seed * 374761393u + (uint32_t) n * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    const auto m = (h ^ (h >> 16)) & 0xffffu;
    // m runs from 0 to 65535, which maps to -1 and 1 exactly.
    return (float) m / 32767.5f - 1.0f;
}

float sketchNoise (int seed, float u)
{
    const auto i = (int) std::floor (u);
    const auto f = u - (float) i;
    const auto lo = latticeValue (seed, i);
    const auto hi = latticeValue (seed, i + 1);
    // This easing is flat at f = 0 and f = 1, so neighbouring cells join without a kink.
    const auto s = (3.0f - 2.0f * f) * f * f;
    return lo + s * (hi - lo);
}
