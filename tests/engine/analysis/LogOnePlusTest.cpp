#include "engine/analysis/LogOnePlus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
int32_t orderedBits (float x)
{
    int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}
} // namespace

TEST (LogOnePlus, MatchesTheCorrectlyRoundedLogarithmFromZeroToTwenty)
{
    // Every 97th float from 0 to 20: denormals, tiny values where 1 + x rounds, the
    // mantissa splits either side of sqrt (2), and every exponent on the way.
    std::vector<float> x;
    for (int32_t bits = 0; bits <= orderedBits (20.0f); bits += 97)
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        x.push_back (value);
    }
    for (const float exact : { 0.0f, 1.0f, std::sqrt (2.0f) - 1.0f, 3.0f, 20.0f })
        x.push_back (exact);

    std::vector<float> y (x.size());
    logOnePlus (x.data(), y.data(), (int) x.size());

    size_t off = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto expected = (float) std::log1p ((double) x[i]);
        const auto ulps = std::abs (orderedBits (y[i]) - orderedBits (expected));
        ASSERT_LE (ulps, 1) << "log1p (" << x[i] << ") gave " << y[i] << ", not " << expected;
        off += ulps != 0 ? 1 : 0;
    }
    EXPECT_LT ((double) off, 1.0e-5 * (double) x.size()); // only halfway cases may round the other way
    EXPECT_EQ (y[x.size() - 5], 0.0f);
}
