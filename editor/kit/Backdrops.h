#pragma once

#include <juce_graphics/juce_graphics.h>

// Backdrop images, rendered once and then only drawn.

// size x size image of `rings` concentric wobbly rings (pink, purple, dark gold
// in turn) that fade towards the edge, softened by a small blur.
juce::Image makeHaloImage (int size, int rings, int seed);

// width x height image of `count` dots in `colour`, thinning out away from the centre.
juce::Image makeSpeckleImage (int width, int height, int seed, juce::Colour colour, int count);
