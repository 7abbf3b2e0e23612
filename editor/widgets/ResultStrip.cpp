/*
 * Draws one rendered result and lets it be dragged out as a WAV file. The index given at
 * construction picks which render is painted, which export runs and which preview mode shows the
 * playhead here. Painting reads the processor afresh on each call and stops at a placeholder when
 * there is no buffer. The mouse handlers share one flag, so a gesture exports at most once.
 */
#include "editor/widgets/ResultStrip.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/InsetRect.h"
#include "editor/kit/Palette.h"
#include "editor/kit/SketchDrawing.h"
#include "editor/kit/SketchPaths.h"
#include "editor/widgets/DragOutDistance.h"
#include "editor/widgets/ExternalFileDrag.h"
#include "engine/processor/VarnelProcessor.h"

ResultStrip::ResultStrip (VarnelProcessor& p, int i)
    : processor (p), index (i)
{
}

// Returns a reference into the processor rather than a copy. Any index other than 0 means the
// gate, the same choice mouseDrag makes for the export.
const RenderResult& ResultStrip::result() const
{
    return index == 0 ? processor.loop : processor.gate;
}

void ResultStrip::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void ResultStrip::mouseDrag (const juce::MouseEvent& e)
{
    // Drag events keep arriving while the button is held, so the flag lets only the first one past
    // the distance test export.
    if (dragging || ! reachesDragOutDistance (e))
        return;

    // Set before exporting: a failed export is not retried in this gesture.
    dragging = true;
    const auto file = index == 0 ? processor.exportLoopWav() : processor.exportGateWav();
    // The returned file need not exist; then no drag starts, and the flag still blocks another try
    // until the next press or release.
    if (file.existsAsFile())
        startExternalFileDrag ({ file.getFullPathName() }, *this);
}

void ResultStrip::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void ResultStrip::paintGrid (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // One line per sixteenth of the two bars; bar lines brightest, then beats.
    for (int i = 0; i <= 32; ++i)
    {
        const int x = area.getX() + (int) ((float) i * 0.03125f * (float) area.getWidth());
        g.setColour (Palette::cream.withAlpha (i % 16 == 0 ? 0.18f : i % 4 == 0 ? 0.08f : 0.03f));
        g.drawVerticalLine (x, (float) area.getY(), (float) area.getBottom());
    }
}

void ResultStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto& rendered = result();

    g.fillAll (Palette::stripBg);
    g.setColour (Palette::cream.withAlpha (0.24f));
    g.strokePath (sketchyRect (insetRect (getWidth(), getHeight()), 60 + index, 1.2f, 14.0f), juce::PathStrokeType (1.0f));

    if (rendered.buffer == nullptr)
    {
        g.setColour (Palette::textSoft);
        g.setFont (condensedItalicFont (14.0f));
        g.drawText ("nothing rendered yet", bounds, juce::Justification::centred, false);
        return;
    }

    // The clamps keep the size from going negative when the strip is under 12 px wide or high.
    const juce::Rectangle<int> area (bounds.getX() + 6, bounds.getY() + 6, std::max (bounds.getWidth() - 12, 0),
                                     std::max (bounds.getHeight() - 12, 0));
    paintGrid (g, area);
    drawPeaks (g, area, rendered.overview, Palette::orange, 0.95f);

    // Preview modes 0 and 1 match the strip indices, so the playhead shows only on the strip being
    // previewed.
    if (processor.previewMode.load() == index)
    {
        g.setColour (Palette::pink);
        g.drawVerticalLine (area.getX() + (int) (processor.previewPosition() * (float) area.getWidth()),
                            (float) area.getY(), (float) area.getBottom());
    }

    const auto caption = rendered.name + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  2 BARS  \xc2\xb7  DRAG INTO YOUR DAW"));
    // This area overlaps the top of the grid, so the caption is drawn last to stay above the peaks
    // and the playhead.
    const juce::Rectangle<int> captionArea (bounds.getX() + 8, bounds.getY() + 2, std::max (bounds.getWidth() - 16, 0),
                                            std::min (12, std::max (bounds.getHeight() - 4, 0)));
    g.setColour (Palette::textSoft);
    g.setFont (monoFont (9.0f).withExtraKerningFactor (0.14f));
    g.drawText (caption, captionArea, juce::Justification::centredRight, true);
}
