#pragma once

// Checks text in a rendering against the same text drawn alone, so a test can tell
// whether the right words stand in the right place without restating the layout.

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <functional>

// `text` alone on a transparent image of `size`, laid out as Graphics::drawText lays it,
// after `transform` (a scale lets small text be probed reliably). The colour matters:
// JUCE's glyph coverage depends on the text's colour.
inline juce::Image textAlone (juce::Rectangle<int> size, const juce::String& text, const juce::Font& font,
                              juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification,
                              juce::AffineTransform transform = {})
{
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (transform);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
    return image;
}

// Within `region`, every pixel the reference text covers well must be ink in the
// rendering, and every pixel it leaves untouched must not be.
inline ::testing::AssertionResult inkMatches (const juce::Image& rendered, const juce::Image& reference,
                                              juce::Rectangle<int> region, const std::function<bool (juce::Colour)>& isInk)
{
    int missing = 0, extra = 0, covered = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto alpha = reference.getPixelAt (x, y).getAlpha();
            const bool ink = isInk (rendered.getPixelAt (x, y));
            if (alpha >= 200)
            {
                ++covered;
                missing += ink ? 0 : 1;
            }
            else if (alpha == 0)
                extra += ink ? 1 : 0;
        }

    if (covered > 0 && missing == 0 && extra == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << covered << " pixels of text, " << missing << " of them missing, " << extra
                                         << " inked pixels where the text has none";
}
