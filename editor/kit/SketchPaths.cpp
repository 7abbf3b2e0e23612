/*
 * Builds wobbly outlines and warps existing paths. SketchRun cuts a straight edge into equal
 * segments and places points along it, sketchNoise supplies the sideways offset of each point, and
 * addPoint strings them into a path. The results depend on the arguments alone, so a fixed seed
 * gives a shape that does not flicker between repaints.
 */
#include "editor/kit/SketchPaths.h"

#include "editor/kit/SketchNoise.h"

#include <cmath>

namespace
{
// A straight run from start to end cut into `count` equal segments.
struct SketchRun
{
    SketchRun (juce::Point<float> from, juce::Point<float> to, float step)
        : start (from), length (std::hypot (to.x - from.x, to.y - from.y))
    {
        // Truncation makes segments at least as long as step, except where the minimum of 2
        // applies: length 100 with step 14 gives 7 segments of about 14.3.
        count = juce::jmax (2, (int) (length / step));
        // A run of no length has no direction: its points all sit on the start.
        if (length > 0.0f)
            direction = (to - from) / length;
        // The direction turned by a quarter. For a run to the right it points down, so along
        // sketchyRect's clockwise edges a positive offset moves a point inwards.
        normal = { -direction.y, direction.x };
    }

    juce::Point<float> pointAt (int k, float offset) const
    {
        const auto t = (float) k / (float) count;
        return start + direction * (t * length) + normal * offset;
    }

    juce::Point<float> start, direction, normal;
    float length;
    int count;
};

void addPoint (juce::Path& path, juce::Point<float> point, bool first)
{
    if (first)
        path.startNewSubPath (point);
    else
        path.lineTo (point);
}
} // namespace

juce::Path sketchyRect (juce::Rectangle<float> area, int seed, float amplitude, float step)
{
    const juce::Point<float> corners[] { area.getTopLeft(), area.getTopRight(), area.getBottomRight(), area.getBottomLeft() };
    juce::Path path;
    // Counts points across all four edges, so the noise runs on past each corner instead of
    // repeating per edge.
    int emitted = 0;

    for (int edge = 0; edge < 4; ++edge)
    {
        const SketchRun run (corners[edge], corners[(edge + 1) % 4], step);

        // Each edge stops short of its end corner, which starts the next edge.
        for (int k = 0; k < run.count; ++k)
        {
            // k == 0 is a corner and gets no offset. Steps of 0.9 are shorter than one noise cell,
            // so neighbouring points wander together rather than jump.
            const auto offset = k == 0 ? 0.0f : sketchNoise (seed, 0.9f * (float) emitted) * amplitude;
            addPoint (path, run.pointAt (k, offset), emitted == 0);
            ++emitted;
        }
    }

    path.closeSubPath();
    return path;
}

juce::Path sketchyLine (juce::Point<float> from, juce::Point<float> to, int seed, float amplitude, float step)
{
    const SketchRun run (from, to, step);
    juce::Path path;

    // Unlike the rectangle's edges, the run includes k == count, because no following edge
    // supplies its end point.
    for (int k = 0; k <= run.count; ++k)
        addPoint (path, run.pointAt (k, sketchNoise (seed, 0.8f * (float) k) * amplitude), k == 0);

    return path;
}

juce::Path warpPath (const juce::Path& source, int seed, float amountX, float amountY)
{
    const auto s = (float) seed;
    // The shift depends only on the point's position and the seed, so points that coincide in the
    // source still coincide afterwards. It is at most amountX sideways and amountY up or down.
    const auto warp = [=] (float x, float y)
    {
        return juce::Point<float> (x + std::sin (0.012f * x + 0.075f * y + s) * amountX,
                                   y + std::sin (0.04f * x + 0.02f * y + 0.7f * s) * amountY);
    };

    juce::Path result;
    juce::Path::Iterator it (source);

    while (it.next())
    {
        // Control points are warped like end points, so curves stay curves of the same kind.
        // closePath carries no coordinates and is passed on as it is.
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: result.startNewSubPath (warp (it.x1, it.y1)); break;
            case juce::Path::Iterator::lineTo:          result.lineTo (warp (it.x1, it.y1)); break;
            case juce::Path::Iterator::quadraticTo:     result.quadraticTo (warp (it.x1, it.y1), warp (it.x2, it.y2)); break;
            case juce::Path::Iterator::cubicTo:         result.cubicTo (warp (it.x1, it.y1), warp (it.x2, it.y2), warp (it.x3, it.y3)); break;
            case juce::Path::Iterator::closePath:       result.closeSubPath(); break;
        }
    }

    return result;
}
