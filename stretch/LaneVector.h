#pragma once

#include <cstdint>

// Eight floats (or ints) handled as one value through the vector extension of GCC
// and Clang. Every operator works lane by lane with the scalar operation of the same
// name, so a loop written over eight lanes gives, in each lane, the bits the scalar
// code gives. Functions compiled for AVX2 (see VectorClones.h) turn each operation
// into one 256-bit instruction, the others into two SSE ones. Vectors pass by
// reference: passing 32 bytes by value differs between the AVX and SSE conventions.
// Vectors in memory shared with other functions are reached only through loadLanes
// and storeLanes: outside AVX code the compiler aligns them to 16 bytes, not 32.
using Lanes = float __attribute__ ((vector_size (32)));
using LaneInts = std::int32_t __attribute__ ((vector_size (32)));
using Quad = float __attribute__ ((vector_size (16)));

// The same vectors at any float's address, allowed to alias float arrays.
using UnalignedLanes = float __attribute__ ((vector_size (32), aligned (4), may_alias));
using UnalignedQuad = float __attribute__ ((vector_size (16), aligned (4), may_alias));

inline void loadLanes (Lanes& v, const float* source)
{
    v = *reinterpret_cast<const UnalignedLanes*> (source);
}

inline void storeLanes (float* dest, const Lanes& v)
{
    *reinterpret_cast<UnalignedLanes*> (dest) = v;
}

// Lane l of v moves to lane l + 1; lane 0 takes `first`.
inline void shiftLanesUp (Lanes& v, float first)
{
    const Lanes lead { first };
    v = __builtin_shufflevector (lead, v, 0, 8, 9, 10, 11, 12, 13, 14);
}

// True when every lane of the mask (-1 or 0 per lane) is set.
inline bool allLanes (const LaneInts& mask)
{
    LaneInts m = mask & __builtin_shufflevector (mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
    m &= __builtin_shufflevector (m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    m &= __builtin_shufflevector (m, m, 1, 0, 3, 2, 5, 4, 7, 6);
    return m[0] != 0;
}

// floor(x) lane by lane, exact for |x| below 2^31, as a float and as an int.
inline void floorLanes (const Lanes& x, Lanes& floored, LaneInts& index)
{
    const LaneInts truncated = __builtin_convertvector (x, LaneInts);
    const Lanes back = __builtin_convertvector (truncated, Lanes);
    const LaneInts above = back > x; // -1 where truncation went up
    index = truncated + above;
    floored = __builtin_convertvector (index, Lanes);
}

// Rows r[0..7] become columns: afterwards lane l of r[c] is what lane c of r[l] was.
inline void transposeLanes (Lanes* r)
{
    Lanes t[8], u[8];
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = __builtin_shufflevector (r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector (r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4)
        for (int h = 0; h < 2; ++h)
        {
            u[i + 2 * h] = __builtin_shufflevector (t[i + h], t[i + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[i + 2 * h + 1] = __builtin_shufflevector (t[i + h], t[i + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int i = 0; i < 4; ++i)
    {
        r[i] = __builtin_shufflevector (u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[i + 4] = __builtin_shufflevector (u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Eight rows of four floats, row l at rows[l], become four vectors: lane l of
// column[c] is rows[l][c].
inline void gatherColumns (const float* const* rows, Lanes* column)
{
    Lanes pair[4];
    for (int k = 0; k < 4; ++k)
    {
        const Quad low = *reinterpret_cast<const UnalignedQuad*> (rows[k]);
        const Quad high = *reinterpret_cast<const UnalignedQuad*> (rows[k + 4]);
        pair[k] = __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const Lanes t0 = __builtin_shufflevector (pair[0], pair[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t1 = __builtin_shufflevector (pair[0], pair[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Lanes t2 = __builtin_shufflevector (pair[2], pair[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t3 = __builtin_shufflevector (pair[2], pair[3], 2, 10, 3, 11, 6, 14, 7, 15);
    column[0] = __builtin_shufflevector (t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    column[1] = __builtin_shufflevector (t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    column[2] = __builtin_shufflevector (t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    column[3] = __builtin_shufflevector (t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}
