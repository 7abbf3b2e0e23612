#pragma once

#include <juce_graphics/juce_graphics.h>

// An upward arrow with a dashed shaft (the shape of U+21E1), filling `area`: a
// triangular head over two dashes. The chips draw it as a path because their font
// has no glyph for that character.
juce::Path upwardsDashedArrow (juce::Rectangle<float> area);
