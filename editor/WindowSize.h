#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The size the window opens at: the content's 960 x 732 scaled down to fit the
// primary display's user area (the display less the task bar), but never below 0.8
// of it and never above 1. Without a display the window opens at full size.
juce::Point<int> initialWindowSize (std::optional<juce::Rectangle<int>> userArea);
