/*
 * Checks the hand-drawn shapes by rendering them into small transparent images and probing pixels,
 * with no reference pictures. For waveforms, tallColumns turns a drawing into the set of columns
 * that reach the top; for drips, blobsBelow counts separate painted shapes. Drawing happens in an
 * inner scope, so the Graphics object is gone, with its output in the image, before pixels are
 * read. Expected alphas follow from how much of a pixel a shape covers and from source-over
 * blending.
 */
#include "editor/kit/SketchDrawing.h"

#include "editor/kit/Palette.h"
#include "tests/editor/PixelProbes.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
juce::Image blankImage (int w, int h)
{
    // The last argument clears the image; without it the pixels could start with any content and
    // the zero-alpha checks would mean nothing.
    return juce::Image (juce::Image::ARGB, w, h, true);
}

// Columns whose bar reaches row y: with unit peaks at scale 1 only spike columns do.
std::set<int> tallColumns (const std::vector<float>& peaks, int width)
{
    auto image = blankImage (width, 30);
    {
        juce::Graphics g (image);
        drawPeaks (g, { 0, 5, width, 20 }, peaks, Palette::orange, 1.0f);
    }

    // Row 6 lies just inside the area, whose top is y 5. The threshold of 200 is far above the
    // halo's alpha of about 89, so a halo alone does not count as tall.
    std::set<int> columns;
    for (int x = 0; x < width; ++x)
        if (alphaAt (image, x, 6) > 200)
            columns.insert (x);
    return columns;
}

// 4-connected blobs of painted pixels in rows from `top` down.
int blobsBelow (const juce::Image& image, int top)
{
    const auto w = image.getWidth(), h = image.getHeight();
    std::vector<bool> seen ((size_t) (w * h), false);
    int blobs = 0;

    for (int y = top; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (seen[(size_t) (y * w + x)] || alphaAt (image, x, y) == 0)
                continue;

            ++blobs;
            std::vector<juce::Point<int>> stack { { x, y } };
            seen[(size_t) (y * w + x)] = true;
            while (! stack.empty())
            {
                const auto p = stack.back();
                stack.pop_back();
                // Neighbours above `top` are left out, so two shapes that join only above that row
                // count as two. The x limits stop a step off one side from wrapping into the next
                // row.
                for (const auto n : { p.translated (1, 0), p.translated (-1, 0), p.translated (0, 1), p.translated (0, -1) })
                    if (n.x >= 0 && n.x < w && n.y >= top && n.y < h
                        && ! seen[(size_t) (n.y * w + n.x)] && alphaAt (image, n.x, n.y) != 0)
                    {
                        seen[(size_t) (n.y * w + n.x)] = true;
                        stack.push_back (n);
                    }
            }
        }
    return blobs;
}
} // namespace

TEST (DrawPeaks, EachColumnShowsTheLargestPeakOfItsSpanBoundariesIncluded)
{
    struct Case { int peakCount, width, spike; std::set<int> columns; };
    // In the last case a column is 0.48 peaks wide: rounded down, column 20 covers peaks 9 .. 10,
    // column 21 only 10 and column 22 peaks 10 .. 11, so the spike at 10 shows in three.
    const Case cases[] {
        { 600, 300, 10, { 4, 5 } },     // column i spans 2i .. 2i + 2
        { 600, 300, 0, { 0 } },
        { 600, 300, 598, { 298, 299 } },
        { 600, 300, 599, { 299 } },     // the last column spans only 598 .. 599
        { 48, 100, 10, { 20, 21, 22 } } // fewer peaks than columns: neighbours repeat a peak
    };

    for (const auto& c : cases)
    {
        std::vector<float> peaks ((size_t) c.peakCount, 0.0f);
        peaks[(size_t) c.spike] = 1.0f;
        EXPECT_EQ (tallColumns (peaks, c.width), c.columns) << c.peakCount << " peaks, spike at " << c.spike;
    }
}

TEST (DrawPeaks, SilentPeaksStillDrawAThinBarInsideAHalo)
{
    // Area 20 high, centre line y = 10: solid bar 9.5 .. 10.5, halo 8 .. 12.
    auto image = blankImage (10, 20);
    {
        juce::Graphics g (image);
        drawPeaks (g, { 0, 0, 10, 20 }, std::vector<float> (4, 0.0f), Palette::orange, 1.0f);
    }

    for (int x = 0; x < 10; ++x)
    {
        EXPECT_EQ (alphaAt (image, x, 7), 0) << x;
        EXPECT_NEAR (alphaAt (image, x, 8), 89, 2) << x;   // halo alone, alpha 0.35
        // The halo's 89 plus half of the remaining 166 gives 172.
        EXPECT_NEAR (alphaAt (image, x, 9), 172, 2) << x;  // half a pixel of solid bar over the halo
        EXPECT_NEAR (alphaAt (image, x, 10), 172, 2) << x;
        EXPECT_NEAR (alphaAt (image, x, 11), 89, 2) << x;
        EXPECT_EQ (alphaAt (image, x, 12), 0) << x;
    }
}

TEST (DrawPeaks, SolidBarKeepsTheCallersAlphaWhileTheHaloIsFixed)
{
    // Full-height bars in rows 5 .. 24; rows 4 and 25 hold only the halo.
    const auto colour = Palette::textSoft.withAlpha (0.55f);
    auto image = blankImage (10, 30);
    {
        juce::Graphics g (image);
        drawPeaks (g, { 0, 5, 10, 20 }, std::vector<float> (10, 1.0f), colour, 1.0f);
    }

    for (const int x : { 0, 9 })
    {
        EXPECT_TRUE (pixelIs (image, x, 4, Palette::textSoft.withAlpha (0.35f)));
        EXPECT_TRUE (pixelIs (image, x, 25, Palette::textSoft.withAlpha (0.35f)));
        // Source-over: the halo shows through the 0.45 that the bar leaves open, giving 0.7075 in
        // all.
        EXPECT_TRUE (pixelIs (image, x, 15, Palette::textSoft.withAlpha (0.55f + 0.35f * 0.45f)));
        // The halo reaches 1.5 px past the bar, up to y 3.5, so row 2 stays clear.
        EXPECT_EQ (alphaAt (image, x, 2), 0);
    }
}

TEST (DrawPeaks, DrawsNothingWithoutPeaksOrArea)
{
    // Each call lacks one thing: the peaks, the width or the height.
    auto image = blankImage (20, 20);
    {
        juce::Graphics g (image);
        drawPeaks (g, { 0, 0, 20, 20 }, {}, Palette::orange, 1.0f);
        drawPeaks (g, { 0, 0, 0, 20 }, { 1.0f }, Palette::orange, 1.0f);
        drawPeaks (g, { 0, 0, 20, 0 }, { 1.0f }, Palette::orange, 1.0f);
    }
    EXPECT_TRUE (isFullyTransparent (image));
}

TEST (DrawPanel, FillsThePanelOverAnOffsetPinkShadow)
{
    auto image = blankImage (160, 120);
    {
        juce::Graphics g (image);
        drawPanel (g, { 20.0f, 20.0f, 100.0f, 60.0f }, 4, 7.0f, 0.8f);
    }

    EXPECT_TRUE (pixelIs (image, 70, 50, Palette::panel));
    EXPECT_EQ (alphaAt (image, 10, 10), 0);
    EXPECT_EQ (alphaAt (image, 140, 100), 0);

    // The shadow's bottom-right corner (127, 87) lies exactly on the moved rectangle.
    const auto shadow = image.getPixelAt (126, 86);
    // The offset of 7 moves the panel's corner (120, 80) to (127, 87), and a shadow alpha of 0.8
    // is 204 of 255.
    EXPECT_TRUE (sameRgb (shadow, Palette::pink, 3)) << shadow.toDisplayString (true);
    EXPECT_NEAR (shadow.getAlpha(), 204, 8);

    // The faint outline lightens the panel at its exact top-left corner.
    EXPECT_GT (image.getPixelAt (20, 20).getBrightness(), Palette::panel.getBrightness() + 0.03f);
}

TEST (DrawDoodle, DropsAFallingDropletOnlyBelowLongDrips)
{
    struct Case { float x, top, length; int blobsBelowTheDrip; };
    const Case cases[] {
        { 40.0f, 10.0f, 30.0f, 1 },  // the drop alone
        { 40.0f, 10.0f, 30.5f, 2 },  // the drop and a droplet
        { 60.0f, 5.0f, 20.0f, 1 },
        { 60.0f, 5.0f, 45.0f, 2 },
    };

    for (const auto& c : cases)
    {
        auto image = blankImage (120, 90);
        {
            juce::Graphics g (image);
            drawDoodle (g, c.x, c.top, c.length, Palette::pink);
        }

        EXPECT_TRUE (pixelIs (image, (int) c.x + 2, (int) c.top + 1, Palette::pink)) << c.length;
        // Counting starts one row past the drip's end: row 41 for lengths 30 and 30.5 alike, since
        // the cast drops the fraction.
        EXPECT_EQ (blobsBelow (image, (int) (c.top + c.length) + 1), c.blobsBelowTheDrip) << c.x << ", " << c.length;
    }
}
