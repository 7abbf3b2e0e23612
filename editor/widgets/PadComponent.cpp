/*
 * Shows one of the processor's chops as a pad that previews on a press and exports on a drag. A
 * press opens a new gesture, and movement past the drag distance exports the chop and hands the
 * file to the host at most once in it. The pad raises flash on a press but leaves the fading to
 * VarnelContent's timer, and reports hovering through onHover.
 */
#include "editor/widgets/PadComponent.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "editor/kit/SketchDrawing.h"
#include "editor/kit/SketchPaths.h"
#include "editor/widgets/DragOutDistance.h"
#include "editor/widgets/ExternalFileDrag.h"
#include "editor/widgets/PadTexts.h"
#include "engine/processor/VarnelProcessor.h"

#include <algorithm>

PadComponent::PadComponent (VarnelProcessor& owner, int padIndex)
    : processor (owner), index (juce::jlimit (0, 15, padIndex))
{
    // JUCE then repaints the pad when the mouse enters or leaves, which is why the hover handlers
    // make no repaint call of their own.
    setRepaintsOnMouseActivity (true);
}

bool PadComponent::isLoaded() const
{
    return processor.pads[index].loaded;
}

void PadComponent::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    if (onHover)
        onHover (index);
}

void PadComponent::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    // No pad has index -1, so it tells the listener that none is hovered.
    if (onHover)
        onHover (-1);
}

void PadComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
    if (! isLoaded())
        return;

    // A full trigger queue drops the preview, but the click still shows.
    processor.previewChop (index, 1.0f);
    flash = 1.0f;
    repaint();
}

void PadComponent::mouseDrag (const juce::MouseEvent& event)
{
    // An empty pad leaves the gesture open: it may be loaded before the button is released.
    if (dragging || ! reachesDragOutDistance (event) || ! isLoaded())
        return;

    // Set before the export, so a failed one is not repeated on each further mouse movement; the
    // next press or release clears it.
    dragging = true;
    if (const auto file = processor.exportChopFile (index); file.existsAsFile())
        startExternalFileDrag ({ file.getFullPathName() }, *this);
}

void PadComponent::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void PadComponent::paint (juce::Graphics& g)
{
    const auto& pad = processor.pads[index];
    const auto bounds = getLocalBounds();
    const auto body = bounds.toFloat().reduced (1.0f);
    const bool lit = pad.loaded && hover;

    g.setColour (lit ? Palette::raised : pad.loaded ? Palette::panel : Palette::well.withAlpha (0.6f));
    g.fillRect (body);

    if (flash > 0.0f)
    {
        g.setColour (Palette::pink.withAlpha (flash * 0.45f));
        g.fillRect (body);
    }

    g.setColour (lit ? Palette::orange.withAlpha (0.9f) : Palette::cream.withAlpha (pad.loaded ? 0.22f : 0.08f));
    g.strokePath (sketchyRect (body, 200 + index, 1.1f, 10.0f), juce::PathStrokeType (1.0f));

    const auto textArea = bounds.reduced (6);
    auto rest = textArea;
    const auto topRow = rest.removeFromTop (14);
    const auto texts = padTexts (pad, index, processor.vocalRate);

    g.setColour (pad.loaded ? Palette::orange : Palette::textMuted);
    g.setFont (monoBoldFont (10.0f));
    g.drawText (texts.number, topRow, juce::Justification::centredLeft, true);
    if (! pad.loaded)
        return;

    g.setColour (Palette::textSoft);
    g.setFont (monoFont (9.5f));
    g.drawText (texts.note, topRow, juce::Justification::centredRight, true);

    const auto bottomRow = rest.removeFromBottom (11);
    // A pad of 98 by 59 px has a text area 47 px high; the rows take 14 and 11, and the remaining
    // 22 give a 16 px wave with 3 px free above and below.
    const juce::Rectangle<int> wave (textArea.getX(), topRow.getBottom() + 3, textArea.getWidth(),
                                     std::max (rest.getHeight() - 6, 0));
    drawPeaks (g, wave, pad.overview, hover ? Palette::orange : Palette::orangeDark, 0.9f);

    g.setColour (Palette::textSoft.withAlpha (0.85f));
    g.setFont (monoFont (8.5f));
    g.drawText (texts.length, bottomRow, juce::Justification::centredLeft, true);
    g.drawText (texts.key, bottomRow, juce::Justification::centredRight, true);
}
