#pragma once

#include <juce_graphics/juce_graphics.h>

// The area an outline of thickness 1 is drawn on in a w x h component: pixel-centred,
// never negative.
inline juce::Rectangle<float> insetRect (int w, int h)
{
    return { 0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0) };
}
