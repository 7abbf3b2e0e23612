/*
 * Derives the opening window size from one scale applied to both sides.
 */
#include "editor/WindowSize.h"

#include "editor/panel/ContentSize.h"

#include <algorithm>

juce::Point<int> initialWindowSize (std::optional<juce::Rectangle<int>> userArea)
{
    constexpr float smallestScale = 0.8f;
    const auto width = (float) ContentSize::width;
    const auto height = (float) ContentSize::height;

    auto scale = 1.0f;
    if (userArea.has_value())
    {
        // The tighter side decides: a 1280 x 680 area gives min(0.929, 1.333) = 0.929, so the
        // window opens at 892 x 680.
        const auto fit = std::min ((float) userArea->getHeight() / height, (float) userArea->getWidth() / width);
        scale = fit < smallestScale ? smallestScale : std::min (1.0f, fit);
    }

    return { juce::roundToInt (width * scale), juce::roundToInt (height * scale) };
}
