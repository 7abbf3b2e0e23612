#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// A section panel: an offset pink "shadow" outline, the panel body and a faint
// cream outline on top.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, int seed, float shadowOffset, float shadowAlpha);

// A peak overview as one bar per pixel column, centred on the area's middle line:
// a solid bar in `colour` inside a slightly taller halo bar at alpha 0.35.
void drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<float>& peaks, juce::Colour colour, float scale);

// One paint drip of about `length` pixels hanging from the line y = top. Its
// shape follows from its position and length alone.
void drawDoodle (juce::Graphics& g, float x, float top, float length, juce::Colour colour);
