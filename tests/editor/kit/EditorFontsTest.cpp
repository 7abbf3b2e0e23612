/*
 * Checks that the font accessors hand out the embedded typefaces at the requested height and share
 * one typeface object per face. The table test asks each accessor for several heights and compares
 * typeface addresses; the second test passes such a typeface to fontWithHeight and expects it back
 * unchanged.
 */
#include "editor/kit/EditorFonts.h"

#include <gtest/gtest.h>

TEST (EditorFonts, EachAccessorLoadsItsEmbeddedFaceOnceAndSizesIt)
{
    struct Case { juce::Font (*accessor) (float); const char* family; const char* style; bool italic; };
    const Case cases[] {
        { displayFont, "Anton", "Regular", false },
        { monoFont, "Space Mono", "Regular", false },
        { monoBoldFont, "Space Mono", "Bold", false },
        { condensedItalicFont, "Barlow Condensed", "Italic", true },
    };

    for (const auto& c : cases)
    {
        const auto font = c.accessor (11.5f);
        // Holding the typeface here keeps it alive, so the address comparisons below cannot be met
        // by a new object at a reused address.
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << c.family;
        EXPECT_EQ (typeface->getName(), juce::String (c.family));
        EXPECT_EQ (typeface->getStyle(), juce::String (c.style)) << c.family;
        EXPECT_EQ (font.isItalic(), c.italic) << c.family;
        EXPECT_FLOAT_EQ (font.getHeight(), 11.5f);
        EXPECT_GT (font.getStringWidthFloat ("STABWRIGHT"), 10.0f) << c.family;

        // One typeface object per face, whatever the height or kerning asked for.
        EXPECT_EQ (c.accessor (40.0f).getTypefacePtr().get(), typeface.get()) << c.family;
        EXPECT_EQ (c.accessor (9.0f).withExtraKerningFactor (0.14f).getTypefacePtr().get(), typeface.get()) << c.family;
    }
}

TEST (EditorFonts, FontWithHeightKeepsTheGivenTypeface)
{
    const auto typeface = monoFont (10.0f).getTypefacePtr();
    const auto font = fontWithHeight (typeface, 23.0f);
    EXPECT_EQ (font.getTypefacePtr().get(), typeface.get());
    EXPECT_FLOAT_EQ (font.getHeight(), 23.0f);
}
