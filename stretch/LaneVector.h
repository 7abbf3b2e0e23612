#pragma once

#include "stretch/FloatVector.h"

#include <cstdint>

// More of the vector extension (see FloatVector.h): eight ints, four floats, and the
// lane moves the stretcher's lanes and records need. Vectors in memory shared with
// other functions are reached only through load and store (or the unaligned types):
// outside AVX code the compiler aligns them to 16 bytes, not 32.
using Int32x8 = std::int32_t __attribute__ ((vector_size (32)));
using Float4 = float __attribute__ ((vector_size (16)));

using UnalignedFloat4 = float __attribute__ ((vector_size (16), aligned (4), may_alias));
using UnalignedInt32x8 = std::int32_t __attribute__ ((vector_size (32), aligned (4), may_alias));

// Lane l of v moves to lane l + 1; lane 0 takes `first`.
inline void shiftLanesUp (Float8& v, float first)
{
    const Float8 lead { first };
    v = __builtin_shufflevector (lead, v, 0, 8, 9, 10, 11, 12, 13, 14);
}

// True when every lane of the mask (-1 or 0 per lane) is set.
inline bool allLanes (const Int32x8& mask)
{
    Int32x8 m = mask & __builtin_shufflevector (mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
    m &= __builtin_shufflevector (m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    m &= __builtin_shufflevector (m, m, 1, 0, 3, 2, 5, 4, 7, 6);
    return m[0] != 0;
}

// floor(x) lane by lane, exact for |x| below 2^31: the fraction x - floor(x), and
// floor(x) as an int limited to [lowest, highest].
inline void floorLanes (const Float8& x, Float8& fraction, Int32x8& index, int lowest, int highest)
{
    const Int32x8 truncated = __builtin_convertvector (x, Int32x8);
    const Int32x8 above = __builtin_convertvector (truncated, Float8) > x; // -1 where truncation went up
    index = truncated + above;
    fraction = x - __builtin_convertvector (index, Float8);
    index = index < lowest ? Int32x8 {} + lowest : index;
    index = index > highest ? Int32x8 {} + highest : index;
}

// Eight rows of four floats, row l at rows[l], become four vectors: lane l of
// column[c] is rows[l][c].
inline void gatherColumns (const float* const* rows, Float8* column)
{
    Float8 pair[4];
    for (int k = 0; k < 4; ++k)
    {
        const Float4 low = *reinterpret_cast<const UnalignedFloat4*> (rows[k]);
        const Float4 high = *reinterpret_cast<const UnalignedFloat4*> (rows[k + 4]);
        pair[k] = __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const Float8 t0 = __builtin_shufflevector (pair[0], pair[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 t1 = __builtin_shufflevector (pair[0], pair[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 t2 = __builtin_shufflevector (pair[2], pair[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 t3 = __builtin_shufflevector (pair[2], pair[3], 2, 10, 3, 11, 6, 14, 7, 15);
    column[0] = __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    column[1] = __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    column[2] = __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    column[3] = __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}
