/*
 * Paints the backdrop and lettering that lie beneath the child components, which JUCE draws
 * afterwards. The layers go from back to front: window colour, two translucent images, title
 * shadow and title, header texts and rule, then the section panels and the pads caption. The
 * images and title paths are made once in the constructor and the areas by the last resized(), so
 * a repaint reuses them.
 */
#include "editor/panel/VarnelContent.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "editor/kit/SketchDrawing.h"
#include "editor/kit/SketchPaths.h"
#include "editor/panel/HeaderText.h"

#include <algorithm>

namespace
{
// A section panel with its title on the left of the top row and its subtitle on the right.
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> panel, int seed, const juce::String& title, const juce::String& subtitle)
{
    drawPanel (g, panel.toFloat(), seed, 7.0f, 0.8f);

    const juce::Rectangle<int> titleRow (panel.getX() + 12, panel.getY(), std::max (0, panel.getWidth() - 24),
                                         std::max (0, std::min (22, panel.getHeight())));
    g.setColour (Palette::gold);
    g.setFont (monoBoldFont (10.0f).withExtraKerningFactor (0.22f));
    g.drawText (title, titleRow, juce::Justification::centredLeft, true);

    g.setColour (Palette::textSoft);
    g.setFont (condensedItalicFont (13.0f));
    g.drawText (subtitle, titleRow, juce::Justification::centredRight, true);
}

juce::Point<int> centredIn (juce::Rectangle<int> area, const juce::Image& image)
{
    // An image larger than the area gets a negative offset and overhangs evenly: the 560 by 380
    // speckles start 84 px left of and 72 px above a pads area of 392 by 236.
    return { area.getX() + area.getWidth() / 2 - image.getWidth() / 2, area.getY() + area.getHeight() / 2 - image.getHeight() / 2 };
}
} // namespace

void VarnelContent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBg);

    g.setOpacity (0.2f);
    // The halo is centred on the fixed point (300, 260), independent of the layout.
    g.drawImageAt (haloImage, 300 - haloImage.getWidth() / 2, 260 - haloImage.getHeight() / 2);
    g.setOpacity (0.55f);
    const auto speckleAt = centredIn (padsArea, speckleImage);
    g.drawImageAt (speckleImage, speckleAt.x, speckleAt.y);
    g.setOpacity (1.0f);

    g.setColour (Palette::gold);
    g.fillPath (titleShadow);
    g.setColour (Palette::pink);
    g.fillPath (titlePath);

    // The tagline follows the title whatever its measured width.
    const auto titleRight = juce::roundToInt (titlePath.getBounds().getRight());
    g.setColour (Palette::textSoft);
    g.setFont (condensedItalicFont (15.0f));
    g.drawText ("kestle club vocal stabs, from any vocal",
                juce::Rectangle<int> (titleRight + 18, headerArea.getY(), std::max (0, headerArea.getRight() - titleRight - 18), headerArea.getHeight()),
                juce::Justification::centredLeft, true);

    // The header ends at y = 56, so the rule runs at 59, inside the 8 px gap that resized() leaves
    // above the vocal strip.
    const auto ruleY = (float) headerArea.getBottom() + 3.0f;
    g.setColour (Palette::gold.withAlpha (0.7f));
    g.strokePath (sketchyLine ({ (float) headerArea.getX(), ruleY }, { (float) headerArea.getRight(), ruleY }, 19, 0.9f, 12.0f),
                  juce::PathStrokeType (1.0f));

    g.setColour (Palette::textSoft);
    g.setFont (monoFont (9.5f).withExtraKerningFactor (0.16f));
    g.drawText (headerText (processor), headerArea, juce::Justification::centredRight, true);

    drawSectionPanel (g, chopPanel, 107, "CHOP", "how every stab is cut");
    drawSectionPanel (g, loopPanel, 114, "LOOP", "stabs on the 5-count kick grid");
    drawSectionPanel (g, gatePanel, 121, "GATE", "a held sound chopped by the grid");

    g.setColour (Palette::textSoft);
    g.setFont (monoFont (9.0f).withExtraKerningFactor (0.14f));
    // The caption takes 14 px of the 22 px row that resized() leaves above the pads, ending 2 px
    // short of them. Its width leaves the same margin on the right as on the left.
    g.drawText (juce::String::fromUTF8 ("PADS  \xc2\xb7  CLICK TO HEAR  \xc2\xb7  DRAG OUT AS WAV  \xc2\xb7  MIDI 60 UP (C3; C5 IN FL STUDIO)"),
                juce::Rectangle<int> (padsArea.getX(), padsArea.getY() - 16, std::max (0, getWidth() - 2 * padsArea.getX()), 14),
                juce::Justification::centredLeft, true);
}
