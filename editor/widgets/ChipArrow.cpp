/*
 * Splits the area by fixed fractions into a triangle and two bars, so the arrow scales with it.
 */
#include "editor/widgets/ChipArrow.h"

juce::Path upwardsDashedArrow (juce::Rectangle<float> area)
{
    const auto w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();
    const auto headBottom = area.getY() + 0.42f * h;
    const auto shaft = std::max (1.0f, 0.24f * w);
    const auto dash = 0.19f * h;
    // At height 100 the shaft space is 58, the dashes take 38 and each gap is 10.
    const auto gap = (area.getBottom() - headBottom - 2.0f * dash) * 0.5f;

    juce::Path p;
    p.addTriangle (cx, area.getY(), area.getRight(), headBottom, area.getX(), headBottom);
    p.addRectangle (cx - 0.5f * shaft, headBottom + gap, shaft, dash);
    p.addRectangle (cx - 0.5f * shaft, area.getBottom() - dash, shaft, dash);
    return p;
}
