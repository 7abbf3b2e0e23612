#pragma once

#include <juce_graphics/juce_graphics.h>

// The "STABWRIGHT" title as one warped outline in content pixels, its baseline at
// y = 48 and its left edge near x = 20.
juce::Path makeTitlePath();
