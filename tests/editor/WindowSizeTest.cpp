/*
 * Checks the opening window size against a table of display areas, including no display at all.
 */
#include "editor/WindowSize.h"

#include <gtest/gtest.h>

TEST (InitialWindowSize, FitsTheUserAreaBetweenFourFifthsAndFullSize)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> userArea;
        juce::Point<int> expected;
    };

    // The smaller of width / 960 and height / 732 sets the scale, held between 0.8 and 1: 1366 x
    // 728 gives 728 / 732, so the width is 954.75, rounded to 955.
    const Case cases[] {
        { juce::Rectangle<int> (0, 0, 1920, 1040), { 960, 732 } },
        { juce::Rectangle<int> (0, 0, 1366, 728), { 955, 728 } },
        { juce::Rectangle<int> (0, 40, 1280, 680), { 892, 680 } }, // only the size counts
        { juce::Rectangle<int> (0, 0, 1024, 600), { 787, 600 } },
        { juce::Rectangle<int> (0, 0, 800, 560), { 768, 586 } },   // raised to 0.8: one pixel above the minimum height
        { juce::Rectangle<int> (0, 0, 900, 2000), { 900, 686 } },  // the narrow side decides
        { std::nullopt, { 960, 732 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (initialWindowSize (c.userArea), c.expected)
            << (c.userArea ? c.userArea->toString() : juce::String ("no display"));
}
