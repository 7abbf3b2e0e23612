/*
 * Paints the vocal's waveform with its chops, or a prompt, and takes in new vocals from a click or
 * a drop. Both routes end in the processor's loadVocal; the strip stores nothing about the vocal,
 * so each paint reads the processor again. The file-drag callbacks keep the dragOver flag, which
 * changes the outline and the empty view's text. The file dialog runs asynchronously and reports
 * back through a callback that may outlive the strip.
 */
#include "editor/widgets/VocalStrip.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "editor/kit/SketchDrawing.h"
#include "editor/kit/SketchPaths.h"
#include "editor/widgets/VocalStripTexts.h"
#include "engine/processor/VarnelProcessor.h"

#include <algorithm>

namespace
{
// Paint drips hanging from the top edge at fixed distances from the left; one more
// hangs 40 px from the right edge, wherever that is.
struct Drip
{
    int x; // from the strip's left edge
    float length;
    bool gold;
};

// The positions are in pixels and do not scale, so on a strip narrower than 764 px the last drip
// falls outside the component and is clipped.
constexpr Drip fixedDrips[] { { 24, 16, false }, { 80, 30, false }, { 115, 52, false }, { 134, 12, true },
                              { 150, 22, false }, { 296, 38, false }, { 672, 24, true }, { 764, 18, false } };

juce::Font captionFont()
{
    return monoFont (9.5f).withExtraKerningFactor (0.12f);
}

// Lays the text out as glyphs and measures their bounding box; -1 takes in all glyphs from index
// 0, and true counts whitespace as well.
int textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());
}

// One marker per chop across the waveform area, in pad order; the hovered pad's chop
// is lit, and the first four chops stand out from the rest.
void paintChopMarkers (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<ChopInfo>& chops,
                       int vocalSamples, int highlighted)
{
    // Used as a divisor below, so the caller must pass a count above zero; as a double it keeps
    // the division fractional.
    const auto n = (double) vocalSamples;
    for (size_t i = 0; i < chops.size(); ++i)
    {
        // A chop that starts at sample 22050 of 88200 in an area 400 px wide begins 100 px from
        // the area's left edge.
        const auto left = area.getX() + (float) (chops[i].start / n * area.getWidth());
        const auto right = area.getX() + (float) (chops[i].end / n * area.getWidth());
        // The minimum width of 1.5 px keeps a very short chop visible in a long vocal.
        const juce::Rectangle<float> marker (left, area.getY(), std::max (right - left, 1.5f), area.getHeight());

        // A highlighted value of -1 equals no index, so no marker is lit.
        if ((int) i == highlighted)
        {
            g.setColour (Palette::pink.withAlpha (0.55f));
            g.fillRect (marker);
            g.setColour (Palette::pink);
            g.drawRect (marker, 1.0f);
        }
        else
        {
            g.setColour (Palette::orange.withAlpha (i < 4 ? 0.28f : 0.14f));
            g.fillRect (marker);
        }
    }
}

// The status text on a pill that fits the text but never grows past the strip.
void paintStatusPill (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text)
{
    const auto font = captionFont();
    // Leaves 10 px free on each side. In a strip 400 px wide the room is 380, so a text of 100 px
    // gets a pill of 114 px, while one of 500 px is held at 380.
    const auto room = std::max (bounds.getWidth() - 20, 0);
    const auto height = std::min (15, std::max (bounds.getHeight() - 6, 0));
    const auto pillWidth = std::min (textWidth (font, text) + 14, room);

    g.setColour (Palette::well.withAlpha (0.92f));
    g.fillRect (bounds.getX() + 10, bounds.getY() + 3, pillWidth, height);

    g.setColour (Palette::textSoft);
    g.setFont (font);
    // The text starts 6 px inside the pill, so room - 6 ends at the widest pill's right edge; a
    // longer text is cut with an ellipsis.
    g.drawText (text, bounds.getX() + 16, bounds.getY() + 3, std::max (room - 6, 0), height,
                juce::Justification::centredLeft, true);
}
} // namespace

VocalStrip::VocalStrip (VarnelProcessor& owner)
    : processor (owner)
{
}

void VocalStrip::mouseUp (const juce::MouseEvent& event)
{
    // A press that turned into a drag is not a click and opens no dialog.
    if (event.mouseWasDraggedSinceMouseDown())
        return;

    // launchAsync returns at once, so the chooser has to live on as a member until the dialog
    // closes. Assigning a new one destroys the one from the previous click.
    chooser = std::make_unique<juce::FileChooser> ("Pick a vocal", juce::File(), "*.wav;*.mp3;*.aif;*.aiff;*.flac;*.ogg;*.m4a",
                                                   true, false, nullptr);
    // The SafePointer becomes null if the strip is deleted before the callback runs. A cancelled
    // dialog yields a default juce::File, which does not exist, so the current vocal stays.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [strip = juce::Component::SafePointer<VocalStrip> (this)] (const juce::FileChooser& dialog)
                          {
                              const auto file = dialog.getResult();
                              if (strip != nullptr && file.existsAsFile())
                                  strip->processor.loadVocal (file);
                          });
}

void VocalStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto x = (float) bounds.getX(), y = (float) bounds.getY(), w = (float) bounds.getWidth();

    g.setColour (Palette::stripBg);
    g.fillRect (bounds);

    g.setColour (dragOver ? Palette::pink : Palette::cream.withAlpha (0.28f));
    g.strokePath (sketchyRect (bounds.toFloat().reduced (0.5f), 5, 1.6f, 14.0f), juce::PathStrokeType (dragOver ? 2.0f : 1.0f));

    for (const auto& drip : fixedDrips)
        drawDoodle (g, x + (float) drip.x, y + 1.0f, drip.length, drip.gold ? Palette::gold : Palette::pink);
    drawDoodle (g, x + w - 40.0f, y + 1.0f, 44.0f, Palette::pink);

    // A vocal with zero samples is treated like none and gets the prompt.
    if (processor.vocal != nullptr && processor.vocal->getNumSamples() > 0)
        paintLoaded (g, bounds);
    else
        paintEmpty (g, bounds);
}

void VocalStrip::paintLoaded (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto wave = bounds.reduced (8, 10);
    drawPeaks (g, wave, processor.vocalOverview, Palette::textSoft.withAlpha (0.55f), 0.9f);

    // Checked apart from the test in paint(), which looks at processor.vocal: this count comes
    // from getVocalBuffer() and is the divisor for the marker positions.
    if (const auto samples = processor.getVocalBuffer().getNumSamples(); samples > 0)
        paintChopMarkers (g, wave.toFloat(), processor.analysis.chops, samples, highlightedChop);

    paintStatusPill (g, bounds, vocalStatusText (processor));
}

void VocalStrip::paintEmpty (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour (dragOver ? Palette::cream : Palette::textSoft);
    g.setFont (condensedItalicFont (16.0f));
    if (dragOver)
    {
        g.drawText ("release to chop it", bounds, juce::Justification::centred, true);
        return;
    }

    // The prompt (22 px) and the hint (18 px) form a 40 px block centred vertically: in a strip
    // 100 px high it starts 30 px down.
    const auto top = bounds.getY() + (bounds.getHeight() - 40) / 2;
    g.drawText ("drop a vocal stem here  (wav / mp3 / aiff)  or click to browse",
                bounds.getX(), top, bounds.getWidth(), 22, juce::Justification::centred, true);

    g.setColour (processor.errorText.isNotEmpty() ? Palette::cream : Palette::textMuted);
    g.setFont (captionFont());
    g.drawText (vocalHintText (processor.errorText), bounds.getX(), top + 22, bounds.getWidth(), 18,
                juce::Justification::centred, true);
}

bool VocalStrip::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;

    // Only the first file counts; the others are never looked at.
    const auto extension = juce::File (files[0]).getFileExtension().toLowerCase();
    // The extension includes its dot and is already in lower case, so "TAKE.WAV" matches ".wav".
    // This list is separate from the file dialog's wildcard string, so a change to one does not
    // reach the other.
    for (const auto* accepted : { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg", ".m4a", ".caf" })
        if (extension == accepted)
            return true;
    return false;
}

void VocalStrip::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void VocalStrip::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void VocalStrip::filesDropped (const juce::StringArray& files, int, int)
{
    // JUCE may not call fileDragExit after a drop, so the flag is cleared here too; otherwise the
    // strip could stay in its drag look.
    dragOver = false;
    // A refused file shows through the processor's error text.
    if (! files.isEmpty())
        processor.loadVocal (juce::File (files[0]));
    repaint();
}
