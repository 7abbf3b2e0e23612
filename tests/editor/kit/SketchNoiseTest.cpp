/*
 * Checks the repeatable noise behind the sketched lines. latticeValue hashes a seed and a whole
 * number into -1 .. 1, and sketchNoise blends between neighbouring lattice values, so the later
 * tests take latticeValue's results as given and check only the blend.
 */
#include "editor/kit/SketchNoise.h"

#include <gtest/gtest.h>
#include <climits>

TEST (LatticeValue, MatchesReferenceHashes)
{
    // Values worked out independently in 32-bit unsigned arithmetic. Negative and
    // extreme arguments catch implementations that hash in signed integers.
    struct Case { int seed, n; float expected; };
    const Case cases[] {
        { 0, 0, -1.0f },
        { 0, 1, 0.2823987f },
        { 1, 0, -0.1106431f },
        { 5, 3, -0.1954528f },
        { -1, 7, -0.7645533f },
        { 9, -2, -0.1464713f },
        { -123456, -98765, 0.3851224f },
        { INT_MAX, INT_MIN, -0.8008698f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (latticeValue (c.seed, c.n), c.expected, 1e-6f) << c.seed << ", " << c.n;
}

TEST (LatticeValue, StaysWithinUnitRange)
{
    // Negative seeds and positions are swept too, and both limits are allowed: the table above
    // expects -1 for seed 0 at 0.
    for (int seed = -3; seed <= 3; ++seed)
        for (int n = -500; n <= 500; ++n)
        {
            const auto v = latticeValue (seed, n);
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
        }
}

TEST (SketchNoise, HitsLatticeAtWholeStepsAndTheMeanHalfway)
{
    for (const int seed : { 0, 7, -40 })
        for (int i = 0; i < 20; ++i)
        {
            const auto lo = latticeValue (seed, i);
            const auto hi = latticeValue (seed, i + 1);
            EXPECT_FLOAT_EQ (sketchNoise (seed, (float) i), lo) << seed << " at " << i;
            EXPECT_NEAR (sketchNoise (seed, (float) i + 0.5f), 0.5f * (lo + hi), 1e-6f) << seed << " at " << i;
        }
}

TEST (SketchNoise, EasesInAndOutOfEachLatticePoint)
{
    // The smoothstep weight 3f^2 - 2f^3 at a quarter step is 0.15625.
    const auto lo = latticeValue (3, 10);
    const auto hi = latticeValue (3, 11);
    EXPECT_NEAR (sketchNoise (3, 10.25f), lo + 0.15625f * (hi - lo), 1e-6f);
    // At three quarters the weight is 3 x 0.5625 - 2 x 0.421875 = 0.84375, the mirror of the
    // quarter step's 0.15625.
    EXPECT_NEAR (sketchNoise (3, 10.75f), lo + 0.84375f * (hi - lo), 1e-6f);
}
