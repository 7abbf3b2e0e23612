/*
 * Checks the generators of hand-drawn outlines by taking their paths apart again. elementsOf lists
 * a path's elements, outlineOf flattens that list into points, and the tests compare the points
 * with positions worked out from sketchNoise or from the warp formula. Those formulas are repeated
 * here, so a change of noise spacing, edge order or normal direction in the generators has to be
 * made in these tests as well.
 */
#include "editor/kit/SketchPaths.h"

#include "editor/kit/SketchNoise.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// One path element: its kind and as many points as that kind carries, three for a cubic, two for a
// quadratic, one for a move or a line, none for a close.
struct Element
{
    juce::Path::Iterator::PathElementType type;
    std::vector<juce::Point<float>> points;
};

std::vector<Element> elementsOf (const juce::Path& path)
{
    std::vector<Element> elements;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        Element e { it.elementType, {} };
        switch (it.elementType)
        {
            case juce::Path::Iterator::cubicTo:         e.points = { { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } }; break;
            case juce::Path::Iterator::quadraticTo:     e.points = { { it.x1, it.y1 }, { it.x2, it.y2 } }; break;
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:          e.points = { { it.x1, it.y1 } }; break;
            case juce::Path::Iterator::closePath:       break;
        }
        elements.push_back (e);
    }
    return elements;
}

// The outline's points in order, and whether it ends with a close.
struct Outline
{
    std::vector<juce::Point<float>> points;
    bool closed = false;
    int subPaths = 0;
};

Outline outlineOf (const juce::Path& path)
{
    Outline o;
    for (const auto& e : elementsOf (path))
    {
        o.subPaths += e.type == juce::Path::Iterator::startNewSubPath ? 1 : 0;
        // Overwritten by each element in turn, so the final value tells whether the last element
        // is a close.
        o.closed = e.type == juce::Path::Iterator::closePath;
        o.points.insert (o.points.end(), e.points.begin(), e.points.end());
    }
    return o;
}

bool samePath (const juce::Path& a, const juce::Path& b)
{
    // Points must match exactly and in order, with no tolerance; element kinds are not compared.
    const auto pa = outlineOf (a), pb = outlineOf (b);
    return pa.closed == pb.closed && pa.points == pb.points;
}
} // namespace

TEST (SketchyRect, EmitsOnePointPerStepAndKeepsCornersExact)
{
    struct Case { juce::Rectangle<float> area; float step; size_t points; size_t corners[4]; };
    // An edge gets its length over the step as its number of points, rounded down, but at least 2.
    // For 100 x 50 at step 14 that is 7 and 3, so 2 x (7 + 3) = 20 points, with corners at 0, 7,
    // 10 and 17.
    const Case cases[] {
        { { 0.0f, 0.0f, 100.0f, 50.0f }, 14.0f, 20, { 0, 7, 10, 17 } },
        { { 1.0f, 1.0f, 96.0f, 57.0f }, 10.0f, 28, { 0, 9, 14, 23 } },
        { { 5.5f, 3.5f, 10.0f, 10.0f }, 14.0f, 8, { 0, 2, 4, 6 } }, // short edges still get two points
    };

    for (const auto& c : cases)
    {
        const auto o = outlineOf (sketchyRect (c.area, 3, 2.0f, c.step));
        ASSERT_EQ (o.points.size(), c.points) << c.area.toString();
        EXPECT_TRUE (o.closed);
        EXPECT_EQ (o.subPaths, 1);

        const juce::Point<float> corners[] { c.area.getTopLeft(), c.area.getTopRight(), c.area.getBottomRight(), c.area.getBottomLeft() };
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (o.points[c.corners[k]], corners[k]) << c.area.toString() << " corner " << k;
    }
}

TEST (SketchyRect, InnerPointsWanderAlongTheEdgeNormalWithOneNoiseStream)
{
    // 100 x 50 at step 14: edge points at 1/7 (long edges) or 1/3 (short edges) of
    // the edge; the noise counter runs on across the four edges.
    const int seed = 12;
    const float amplitude = 3.0f;
    const auto o = outlineOf (sketchyRect ({ 0.0f, 0.0f, 100.0f, 50.0f }, seed, amplitude, 14.0f));
    ASSERT_EQ (o.points.size(), 20u);

    // g is the point's index in the whole outline, corners counted, so the right edge goes on at
    // noise position 0.9 x 8 rather than starting again.
    const auto offset = [&] (int g) { return sketchNoise (seed, 0.9f * (float) g) * amplitude; };
    // Guards against noise so close to zero that a straight outline would pass.
    bool wandered = false;
    for (int g = 1; g < 7; ++g) // top edge runs right, normal points down
    {
        EXPECT_NEAR (o.points[(size_t) g].x, 100.0f * (float) g / 7.0f, 1e-4f);
        EXPECT_NEAR (o.points[(size_t) g].y, offset (g), 1e-5f) << g;
        wandered = wandered || std::abs (offset (g)) > 0.1f;
    }
    for (int g = 8; g < 10; ++g) // right edge runs down, normal points left
    {
        EXPECT_NEAR (o.points[(size_t) g].x, 100.0f - offset (g), 1e-4f) << g;
        EXPECT_NEAR (o.points[(size_t) g].y, 50.0f * (float) (g - 7) / 3.0f, 1e-4f);
    }
    for (int g = 18; g < 20; ++g) // left edge runs up, normal points right
        EXPECT_NEAR (o.points[(size_t) g].x, offset (g), 1e-4f) << g;
    EXPECT_TRUE (wandered);
}

TEST (SketchyRect, SameArgumentsGiveTheSamePath)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 80.0f, 40.0f);
    EXPECT_TRUE (samePath (sketchyRect (area, 5, 1.2f, 14.0f), sketchyRect (area, 5, 1.2f, 14.0f)));
    EXPECT_FALSE (samePath (sketchyRect (area, 5, 1.2f, 14.0f), sketchyRect (area, 6, 1.2f, 14.0f)));
}

TEST (SketchyRect, FlatSideGivesFinitePoints)
{
    // An edge of zero length has no direction, and dividing by that length would give NaN. The
    // loop's range is a member of the temporary Outline, which keeps the whole of it alive until
    // the loop ends.
    for (const auto& p : outlineOf (sketchyRect ({ 4.0f, 4.0f, 0.0f, 30.0f }, 1, 1.0f, 14.0f)).points)
        EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
}

TEST (SketchyLine, IsOpenWithCountPlusOnePointsAndWanderingEnds)
{
    struct Case { juce::Point<float> from, to; float step; size_t points; };
    const Case cases[] {
        { { 0.0f, 0.0f }, { 10.0f, 0.0f }, 14.0f, 3 },   // too short for two steps: still two segments
        { { 0.0f, 0.0f }, { 100.0f, 0.0f }, 14.0f, 8 },
        { { 20.0f, 20.0f }, { 4.0f, 4.0f }, 4.0f, 6 },   // a resizer diagonal, 22.6 px
    };

    const int seed = 41;
    const float amplitude = 0.5f;
    for (const auto& c : cases)
    {
        const auto o = outlineOf (sketchyLine (c.from, c.to, seed, amplitude, c.step));
        ASSERT_EQ (o.points.size(), c.points);
        EXPECT_FALSE (o.closed);
        EXPECT_EQ (o.subPaths, 1);

        // Unit direction, then turned to (-y, x): a line to the right gets a normal pointing down,
        // as on the rectangle's top edge.
        const auto d = (c.to - c.from) / c.from.getDistanceFrom (c.to);
        const juce::Point<float> normal (-d.y, d.x);
        const auto last = (int) c.points - 1;
        EXPECT_NEAR (o.points.front().getDistanceFrom (c.from + normal * (sketchNoise (seed, 0.0f) * amplitude)), 0.0f, 1e-4f);
        // The noise position moves 0.8 per point here, so with 8 points the last one is at 0.8 x 7
        // = 5.6.
        EXPECT_NEAR (o.points.back().getDistanceFrom (c.to + normal * (sketchNoise (seed, 0.8f * (float) last) * amplitude)), 0.0f, 1e-4f);
    }
    EXPECT_NE (sketchNoise (seed, 0.0f), 0.0f); // so the start really is off the straight line
}

TEST (SketchyLine, CoincidentEndsGiveFinitePoints)
{
    for (const auto& p : outlineOf (sketchyLine ({ 3.0f, 3.0f }, { 3.0f, 3.0f }, 1, 1.0f, 4.0f)).points)
        EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
}

TEST (WarpPath, KeepsEveryElementKindAndMovesEachPointFromItsOwnPosition)
{
    // Contains every element kind and a second sub-path left open, so a close that is added or
    // lost shows up.
    juce::Path source;
    source.startNewSubPath (10.0f, 20.0f);
    source.lineTo (50.0f, 22.0f);
    source.quadraticTo (60.0f, 40.0f, 40.0f, 60.0f);
    source.cubicTo (30.0f, 70.0f, 20.0f, 65.0f, 12.0f, 40.0f);
    source.closeSubPath();
    source.startNewSubPath (100.0f, 5.0f);
    source.lineTo (120.0f, 9.0f);

    const int seed = 9;
    const float ax = 2.2f, ay = 1.6f;
    const auto before = elementsOf (source);
    const auto after = elementsOf (warpPath (source, seed, ax, ay));
    ASSERT_EQ (after.size(), before.size());

    const auto s = (float) seed;
    for (size_t e = 0; e < before.size(); ++e)
    {
        EXPECT_EQ (after[e].type, before[e].type) << e;
        ASSERT_EQ (after[e].points.size(), before[e].points.size());
        for (size_t p = 0; p < before[e].points.size(); ++p)
        {
            const auto [x, y] = std::pair (before[e].points[p].x, before[e].points[p].y);
            // For the first point, (10, 20), with seed 9: sin (0.12 + 1.5 + 9) is about -0.93, and
            // times 2.2 that moves x to about 7.95. Control points are shifted by the same rule.
            EXPECT_NEAR (after[e].points[p].x, x + std::sin (0.012f * x + 0.075f * y + s) * ax, 1e-4f) << e;
            EXPECT_NEAR (after[e].points[p].y, y + std::sin (0.04f * x + 0.02f * y + 0.7f * s) * ay, 1e-4f) << e;
        }
    }

    // Zero amplitudes cancel the shift, so exact equality can be asked for.
    EXPECT_TRUE (samePath (warpPath (source, seed, 0.0f, 0.0f), source));
}
