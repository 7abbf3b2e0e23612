/*
 * Paints the sketched parts of the editor straight into the caller's Graphics. Panels get their
 * wobble from a seed the caller passes, drips derive theirs from their own position and length,
 * and peak bars use no noise, so repainting with the same arguments gives the same picture.
 * Nothing is kept between calls, but the Graphics is left with whatever colour was set last.
 */
#include "editor/kit/SketchDrawing.h"

#include "editor/kit/Palette.h"
#include "editor/kit/SketchNoise.h"
#include "editor/kit/SketchPaths.h"

#include <algorithm>
#include <cstdint>

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, int seed, float shadowOffset, float shadowAlpha)
{
    g.setColour (Palette::pink.withAlpha (shadowAlpha));
    // The shadow goes first, with seed + 1 so that its wobble differs from the cream outline's.
    // The wobble grows with the offset: 4 gives an amplitude of 1.8.
    g.strokePath (sketchyRect (area.translated (shadowOffset, shadowOffset), seed + 1, 1.4f + 0.1f * shadowOffset, 14.0f),
                  juce::PathStrokeType (2.0f));

    g.setColour (Palette::panel);
    // Covers the part of the shadow inside the area, so only what sticks out on the offset side
    // stays visible.
    g.fillRect (area);

    g.setColour (Palette::cream.withAlpha (0.28f));
    g.strokePath (sketchyRect (area, seed, 1.2f, 14.0f), juce::PathStrokeType (1.0f));
}

void drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<float>& peaks, juce::Colour colour, float scale)
{
    // 64-bit, so that the products i * n below do not overflow for long peak lists.
    const auto w = (int64_t) area.getWidth();
    const auto h = area.getHeight();
    // Also protects the code below from dividing by a zero width and from an index of -1 when
    // there are no peaks.
    if (peaks.empty() || w <= 0 || h <= 0)
        return;

    const auto n = (int64_t) peaks.size();
    const auto cy = (float) (area.getY() + h / 2);
    const auto halfScale = (float) h * 0.5f * scale;
    const auto halo = colour.withAlpha (0.35f);

    for (int64_t i = 0; i < w; ++i)
    {
        // Neighbouring columns share their boundary peak.
        const auto first = std::min (i * n / w, n - 1);
        // With 8 peaks on 4 columns, column 0 reads peaks 0 to 2 and column 1 reads 2 to 4; the
        // last column's end of 8 is clamped to 7. With more columns than peaks, a peak simply
        // serves several columns.
        const auto last = std::min ((i + 1) * n / w, n - 1);
        auto m = 0.0f;
        for (auto j = first; j <= last; ++j)
            m = std::max (m, peaks[(size_t) j]);

        // A silent column keeps a bar one pixel high, so the middle line never breaks. A peak of 1
        // at scale 1 reaches half the area's height.
        const auto half = std::max (m * halfScale, 0.5f);
        const auto x = area.getX() + (int) i;

        g.setColour (halo);
        g.drawVerticalLine (x, cy - half - 1.5f, cy + half + 1.5f);
        g.setColour (colour);
        g.drawVerticalLine (x, cy - half, cy + half);
    }
}

void drawDoodle (juce::Graphics& g, float x, float top, float length, juce::Colour colour)
{
    // Both products are truncated to int separately: x = 10 and length = 20 give 260 + 70 = 330.
    // Changing either factor reshapes existing drips.
    const auto seed = (int) (13.0f * length) - (int) (-7.0f * x);
    float L[9] {}; // L[1] to L[8]; shape noise for this drip
    for (int i = 1; i <= 8; ++i)
        L[i] = latticeValue (seed, i);

    const auto w = L[1] + 4.4f;
    const auto a = 0.55f * w;                                   // width of the run
    // The lower bound of zero keeps a negative length from narrowing the top.
    const auto r = std::max (0.08f * length, 0.0f) + 2.2f * w;  // half-width of the top
    const auto h = 0.07f * length + 4.5f;                       // depth of the neck
    const auto k = 0.035f * length + 1.05f * w;                 // size of the drop
    const auto cx = x + 2.5f;
    const auto dx = cx + 0.07f * length * L[2];                 // where the run ends
    const auto bottom = top + length;
    // The run stops inside the drop, whose ellipse reaches 1.15 * k above and below bottom, so the
    // flat end is hidden. The paint therefore extends a little past top + length.
    const auto foot = bottom - 0.6f * k;

    juce::Path body;
    body.startNewSubPath (cx - r, top);
    // The outline goes down the left side, across the foot and back up the right side with
    // mirrored control points.
    body.cubicTo (cx - r, top + 0.85f * h, cx - 1.8f * w, top + h, cx - 0.5f * w, top + h + 1.5f);
    body.cubicTo (cx - a, top + 0.35f * length, dx - 0.55f * a, top + 0.62f * length, dx - 0.5f * a, foot);
    body.lineTo (dx + 0.5f * a, foot);
    body.cubicTo (dx + 0.55f * a, top + 0.62f * length, cx + a, top + 0.35f * length, cx + 0.5f * w, top + h + 1.5f);
    body.cubicTo (cx + 1.8f * w, top + h, cx + r, top + 0.85f * h, cx + r, top);
    body.closeSubPath();

    g.setColour (colour);
    g.fillPath (body);
    g.fillEllipse (dx - k, bottom - 1.15f * k, 2.0f * k, 2.3f * k);

    const auto rightDot = L[5] + 3.2f;
    g.fillEllipse (cx + r + 3.0f + 2.0f * L[4], top + 0.6f * h, rightDot, rightDot);

    // The noise lies in [-1, 1], so this leaves some drips without a left dot.
    if (L[3] > -0.2f)
    {
        const auto leftDot = 0.6f * L[7] + 2.4f;
        g.fillEllipse (cx - r - 5.0f + 2.0f * L[6], top + 0.4f * h, leftDot, leftDot);
    }

    if (length > 30.0f)
        g.fillEllipse (dx + k + 2.0f + 2.0f * L[8], bottom + 0.9f * k, 2.6f, 2.6f);

    // Scaled by the colour's own alpha, so a translucent drip gets an equally fainter highlight.
    g.setColour (colour.brighter (0.55f).withAlpha (colour.getFloatAlpha() * 0.45f));
    g.drawLine (cx - 0.15f * w, top + h + 4.0f, dx - 0.15f * a, bottom - 1.6f * k, 1.2f);
    g.fillEllipse (dx - 0.45f * k - 0.8f, bottom - 0.35f * k - 0.8f, 1.9f, 1.9f);
}
