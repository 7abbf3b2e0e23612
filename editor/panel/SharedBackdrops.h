#pragma once

#include <juce_graphics/juce_graphics.h>

// The content's halo backdrop. It is deterministic and costly to build (1500 x 1500
// pixels and a blur), so the first window of the process builds it and every later
// one shares the same pixels. Nothing may draw into it.
juce::Image contentHaloImage();
