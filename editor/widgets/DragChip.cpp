#include "editor/widgets/DragChip.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/InsetRect.h"
#include "editor/kit/Palette.h"
#include "editor/widgets/ChipArrow.h"
#include "editor/widgets/DragOutDistance.h"
#include "editor/widgets/ExternalFileDrag.h"

#include <utility>

namespace
{
constexpr juce::juce_wchar arrowCharacter = 0x21e1;

// Space Mono's capital letters: their height as a fraction of the font height, and
// the width of their ink as a fraction of the advance.
constexpr float capHeightRatio = 0.473f;
constexpr float capWidthRatio = 0.8f;

// Lays the text out as a centred line with an ellipsis, as Graphics::drawText does,
// but draws the leading arrow as a path: the font has no glyph for it and JUCE 7
// would draw the font's empty box instead. The arrow stands where a capital letter
// would: centred in the glyph's advance (without the extra kerning), from the
// baseline up to the capital height.
void drawChipText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred);

    if (glyphs.getNumGlyphs() > 0 && glyphs.getGlyph (0).getCharacter() == arrowCharacter)
    {
        const auto arrow = glyphs.getGlyph (0);
        glyphs.removeRangeOfGlyphs (0, 1);

        const auto advance = arrow.getRight() - arrow.getLeft() - font.getExtraKerningFactor() * font.getHeight();
        const auto capHeight = capHeightRatio * font.getHeight();
        const auto capWidth = capWidthRatio * advance;
        g.fillPath (upwardsDashedArrow ({ arrow.getLeft() + 0.5f * (advance - capWidth), arrow.getBaselineY() - capHeight,
                                          capWidth, capHeight }));
    }

    glyphs.draw (g);
}
} // namespace

DragChip::DragChip (juce::String text, std::function<juce::StringArray()> files)
    : provider (std::move (files)), label (std::move (text))
{
}

void DragChip::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DragChip::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DragChip::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void DragChip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging || ! reachesDragOutDistance (e) || ! isEnabled())
        return;

    dragging = true;
    const auto files = provider ? provider() : juce::StringArray();
    if (! files.isEmpty())
        startExternalFileDrag (files, *this);
}

void DragChip::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void DragChip::paint (juce::Graphics& g)
{
    const auto r = insetRect (getWidth(), getHeight());

    if (primary)
    {
        g.setColour (Palette::orange.withAlpha (hover ? 1.0f : 0.92f));
        g.fillRect (r);
        g.setColour (Palette::orangeDark);
    }
    else
    {
        if (hover)
        {
            g.setColour (Palette::raised);
            g.fillRect (r);
        }
        g.setColour (hover ? Palette::orange.withAlpha (0.8f) : Palette::textSoft.withAlpha (0.7f));
    }
    g.drawRect (r, 1.0f);

    g.setColour (primary ? Palette::well : Palette::cream);
    drawChipText (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x87\xa1 ")) + label,
                  monoBoldFont (10.5f).withExtraKerningFactor (0.12f), getLocalBounds().toFloat());
}
