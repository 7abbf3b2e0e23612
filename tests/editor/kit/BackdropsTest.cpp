#include "editor/kit/Backdrops.h"

#include "editor/kit/Palette.h"
#include "editor/kit/SketchNoise.h"
#include "tests/editor/PixelProbes.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// The editor's halo is expensive to build: every case reads the same one.
class HaloImage : public ::testing::Test
{
protected:
    static constexpr int size = 1500, rings = 14, seed = 7;

    static void SetUpTestSuite() { halo = new juce::Image (makeHaloImage (size, rings, seed)); }
    static void TearDownTestSuite() { delete halo; halo = nullptr; }

    // Where ring i crosses the horizontal line through the centre, to the right.
    static juce::Colour ringPixel (int i)
    {
        const auto c = (float) size / 2.0f;
        const auto jitter = 0.9f * (c / (float) rings * 0.3f);
        const auto rho = (float) (i + 1) * c / (float) rings + sketchNoise (seed + i, 0.0f) * jitter;
        return halo->getPixelAt ((int) (c + rho), (int) c);
    }

    static inline juce::Image* halo = nullptr;
};
} // namespace

TEST_F (HaloImage, RingsCycleThroughPinkPurpleAndDarkGold)
{
    ASSERT_EQ (halo->getWidth(), size);
    ASSERT_EQ (halo->getHeight(), size);

    const juce::Colour expected[] { Palette::pink, Palette::purple, Palette::goldDark };
    for (int i = 0; i < 6; ++i)
    {
        const auto pixel = ringPixel (i);
        EXPECT_TRUE (sameRgb (pixel, expected[i % 3], 4)) << "ring " << i << ": " << pixel.toDisplayString (true);
        EXPECT_GT (pixel.getAlpha(), 240) << "ring " << i;
    }
}

TEST_F (HaloImage, OuterRingsFadeOutAndTheCornersStayEmpty)
{
    // Ring i has R/c = (i + 1)/14 and alpha (1 - R/c) / 0.45: full up to ring 6,
    // 0.32 at ring 11, 0.16 at ring 12, nothing at ring 13.
    EXPECT_NEAR (ringPixel (11).getAlpha(), 255.0f * (2.0f / 14.0f) / 0.45f, 6.0f);
    EXPECT_NEAR (ringPixel (12).getAlpha(), 255.0f * (1.0f / 14.0f) / 0.45f, 6.0f);
    EXPECT_EQ (ringPixel (13).getAlpha(), 0);
    EXPECT_EQ (alphaAt (*halo, 5, 5), 0);
    EXPECT_EQ (alphaAt (*halo, size - 6, size - 6), 0);
}

TEST_F (HaloImage, BlurSoftensTheRingEdges)
{
    // Walking out from ring 0, alpha falls off over several pixels, not in one step.
    const auto c = size / 2;
    int partial = 0;
    for (int x = c; x < c + 110; ++x)
    {
        const auto a = alphaAt (*halo, x, c);
        partial += (a > 10 && a < 245) ? 1 : 0;
    }
    EXPECT_GE (partial, 8);
}

TEST (Backdrops, NothingToDrawGivesATransparentImage)
{
    const auto halo = makeHaloImage (64, 0, 7);
    const auto speckle = makeSpeckleImage (64, 40, 21, Palette::pink, 0);
    EXPECT_EQ (halo.getWidth(), 64);
    EXPECT_EQ (speckle.getHeight(), 40);
    EXPECT_TRUE (isFullyTransparent (halo));
    EXPECT_TRUE (isFullyTransparent (speckle));
}

TEST (Backdrops, SpecklesAreRepeatableAndThinOutTowardsTheEdges)
{
    const auto speckle = makeSpeckleImage (560, 380, 21, Palette::pink, 2600);
    EXPECT_TRUE (samePixels (speckle, makeSpeckleImage (560, 380, 21, Palette::pink, 2600)));
    EXPECT_FALSE (samePixels (speckle, makeSpeckleImage (560, 380, 22, Palette::pink, 2600)));

    // Mean opacity over a central patch and over the four corners.
    const auto meanAlpha = [&] (int x0, int y0, int w, int h)
    {
        double sum = 0.0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                sum += alphaAt (speckle, x, y);
        return sum / (w * h);
    };
    const auto centre = meanAlpha (250, 160, 60, 60);
    const auto corners = meanAlpha (0, 0, 40, 40) + meanAlpha (520, 0, 40, 40) + meanAlpha (0, 340, 40, 40) + meanAlpha (520, 340, 40, 40);
    EXPECT_GT (centre, 20.0);
    EXPECT_EQ (corners, 0.0);

    // Every dot is drawn in the given colour.
    for (int y = 150; y < 230; ++y)
        for (int x = 240; x < 320; ++x)
        {
            const auto pixel = speckle.getPixelAt (x, y);
            if (pixel.getAlpha() > 128)
            {
                ASSERT_TRUE (sameRgb (pixel, Palette::pink, 6)) << x << ", " << y << ": " << pixel.toDisplayString (true);
            }
        }
}
