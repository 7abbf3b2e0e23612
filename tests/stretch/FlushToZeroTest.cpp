#include "stretch/FlushToZero.h"

#include <gtest/gtest.h>

#include <cfloat>

// Inside the scope a denormal operand reads as zero (even where the result would be
// normal) and a result below the smallest normal float becomes zero; afterwards both
// work as before. Results are compared outside the scope, where a denormal does not
// compare equal to zero.
TEST (ScopedFlushToZero, FlushesDenormalsInsideTheScopeOnly)
{
    volatile float denormal = FLT_MIN / 4.0f;
    volatile float smallest = FLT_MIN;
    volatile float fromDenormal = 1.0f, toDenormal = 1.0f;
    {
        const ScopedFlushToZero flush;
        fromDenormal = denormal * 65536.0f;
        toDenormal = smallest * 0.25f;
    }
    EXPECT_EQ (fromDenormal, 0.0f);
    EXPECT_EQ (toDenormal, 0.0f);
    EXPECT_EQ (denormal * 65536.0f, FLT_MIN * 16384.0f);
    EXPECT_EQ (smallest * 0.25f, FLT_MIN / 4.0f);
}
