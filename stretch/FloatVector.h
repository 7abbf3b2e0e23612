#pragma once

// Eight floats handled as one value, through the vector extension of GCC and
// Clang. Each operator works lane by lane with the float operation of the same
// name, so code written once for float and for Float8 gives the same bits in every
// lane. Functions that target AVX2 (see VectorClones.h) compile it to one 256-bit
// instruction, the others to two SSE ones.
using Float8 = float __attribute__ ((vector_size (32)));

// The same vector at any float's address, allowed to alias float arrays.
using UnalignedFloat8 = float __attribute__ ((vector_size (32), aligned (4), may_alias));

// Values pass by reference: passing a 32-byte vector by value differs between
// the AVX and the SSE calling conventions.
inline void load (Float8& v, const float* source)
{
    v = *reinterpret_cast<const UnalignedFloat8*> (source);
}

inline void store (float* dest, const Float8& v)
{
    *reinterpret_cast<UnalignedFloat8*> (dest) = v;
}

inline void broadcast (Float8& v, float value)
{
    v = Float8 {} + value;
}

// Rows r[0..7] become columns: afterwards lane l of r[c] is what lane c of r[l] was.
inline void transpose (Float8* r)
{
    Float8 t[8], u[8];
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
