#pragma once

#include <juce_graphics/juce_graphics.h>

// Hand-drawn outlines: straight edges split into segments of about `step` pixels
// whose inner points wander sideways by up to `amplitude`.

// The rectangle's closed outline; its four corners stay exactly in place.
juce::Path sketchyRect (juce::Rectangle<float> area, int seed, float amplitude, float step);

// An open line from `from` to `to`; its ends wander too.
juce::Path sketchyLine (juce::Point<float> from, juce::Point<float> to, int seed, float amplitude, float step);

// A copy of the source with every point moved along two sine fields.
juce::Path warpPath (const juce::Path& source, int seed, float amountX, float amountY);
