/*
 * Checks the two result strips, one for the loop and one for the gate, that show a finished render
 * and let it be dragged out as a file. Results are placed directly in the shared processor,
 * without rendering. Painting is then compared with computed colours or a reference text, and
 * gestures are judged by the spy and by the folders they create. A strip tries to export once per
 * press, whether or not a file comes of it.
 */
#include "editor/widgets/ResultStrip.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/editor/DragSpy.h"
#include "tests/editor/MouseGesture.h"
#include "tests/editor/PixelProbes.h"
#include "tests/editor/TextInk.h"
#include "tests/engine/ExportTestHome.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const char* const captionTail = "  \xc2\xb7  2 BARS  \xc2\xb7  DRAG INTO YOUR DAW";

SharedBuffer stereoBuffer (int samples)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer->setSample (c, i, 0.5f * std::sin (0.02f * (float) i));
    return buffer;
}

void giveResult (RenderResult& result, const juce::String& name)
{
    // The buffer and the overview are independent here: 2000 samples of sine for exporting, and
    // 400 equal peaks of 0.5 that draw an even band around the middle.
    result.buffer = stereoBuffer (2000);
    result.overview.assign (400, 0.5f);
    result.name = name;
}

// Two strips of the editor's loop panel width, 274 px (a drawing area 262 px wide).
struct ResultStripTest : ::testing::Test
{
    ResultStripTest()
    {
        processor.vocalName = "Take";
        for (auto* strip : { &loopStrip, &gateStrip })
            strip->setBounds (0, 0, 274, 212);
    }

    // The indices match the numbers the strips are constructed with: 0 is the loop, 1 the gate.
    ResultStrip& strip (int index) { return index == 0 ? loopStrip : gateStrip; }
    juce::Image render (int index) { return strip (index).createComponentSnapshot (strip (index).getLocalBounds()); }

    VarnelProcessor processor;
    ResultStrip loopStrip { processor, 0 }, gateStrip { processor, 1 };
};

// Text in textSoft on the strip background; the grid and the outline stay darker.
bool isTextInk (juce::Colour c) { return c.getGreen() > 110; }

// Grid lines are translucent cream, so the expected colour is the blend with the strip's
// background.
juce::Colour gridColour (float alpha) { return Palette::stripBg.overlaidWith (Palette::cream.withAlpha (alpha)); }
} // namespace

TEST_F (ResultStripTest, GridMarksEverySixteenthWithBrighterBeatsAndBars)
{
    giveResult (processor.loop, "KESTLE 5");
    const auto image = render (0);

    const std::vector<int> lines { 6,   14,  22,  30,  38,  46,  55,  63,  71,  79,  87,  96,  104, 112, 120, 128, 137,
                                   145, 153, 161, 169, 177, 186, 194, 202, 210, 218, 227, 235, 243, 251, 259, 268 };
    const auto row = 40; // below the caption, above the peaks; columns 3 to 270 clear of the outline
    for (int x = 3; x <= 270; ++x)
    {
        const auto found = std::find (lines.begin(), lines.end(), x);
        const auto i = (int) (found - lines.begin());
        // A column that is not in the list gives i = 33, but the background is chosen before i is
        // used.
        const auto expected = found == lines.end() ? Palette::stripBg
                                                   : gridColour (i % 16 == 0 ? 0.18f : i % 4 == 0 ? 0.08f : 0.03f);
        EXPECT_TRUE (pixelIs (image, x, row, expected, 2)) << "x " << x;
    }

    // The grid runs the height of the drawing area, and the peaks sit on its middle line.
    for (const int x : { 6, 268 })
    {
        // The drawing area is inset by 6 px, so in a strip 212 px high it covers rows 6 to 205,
        // and its middle line is row 106.
        EXPECT_TRUE (pixelIs (image, x, 5, Palette::stripBg, 2)) << x;
        EXPECT_TRUE (pixelIs (image, x, 6, gridColour (0.18f), 2)) << x;
        EXPECT_TRUE (pixelIs (image, x, 205, gridColour (0.18f), 2)) << x;
        EXPECT_TRUE (pixelIs (image, x, 206, Palette::stripBg, 2)) << x;
    }
    EXPECT_TRUE (pixelIs (image, 100, 106, Palette::orange, 3));
}

TEST_F (ResultStripTest, PlayheadShowsOnlyOnTheStripOfThePreviewMode)
{
    giveResult (processor.loop, "KESTLE 5");
    giveResult (processor.gate, "VOCAL HOLD");
    processor.previewPos = 300;
    processor.previewLen = 1000; // 0.3 of 262 px: x = 6 + 78

    // A mode of -1 matches neither strip. Column 84 lies between the grid lines at 79 and 87, and
    // row 40 above the peaks, so without a playhead the plain background shows there.
    for (const int mode : { -1, 0, 1 })
    {
        processor.previewMode = mode;
        for (const int index : { 0, 1 })
        {
            const auto image = render (index);
            EXPECT_TRUE (pixelIs (image, 84, 40, mode == index ? Palette::pink : Palette::stripBg, 2))
                << "mode " << mode << ", strip " << index;
        }
    }
}

TEST_F (ResultStripTest, CaptionNamesTheRenderRightAligned)
{
    giveResult (processor.loop, "KESTLE 5");
    giveResult (processor.gate, "VOCAL HOLD");

    struct Case { int index; const char* name; };
    for (const auto& c : { Case { 0, "KESTLE 5" }, Case { 1, "VOCAL HOLD" } })
    {
        const auto expected = juce::String (c.name) + juce::String (juce::CharPointer_UTF8 (captionTail));
        const auto reference = textAlone ({ 274, 212 }, expected, monoFont (9.0f).withExtraKerningFactor (0.14f),
                                          Palette::textSoft, { 8.0f, 2.0f, 258.0f, 12.0f }, juce::Justification::centredRight);
        // Only the caption's rows are compared, starting 3 px in so that the outline is left out.
        EXPECT_TRUE (inkMatches (render (c.index), reference, { 3, 3, 268, 12 }, isTextInk)) << c.name;
    }
}

TEST_F (ResultStripTest, NothingRenderedShowsAHintAndDragsNothing)
{
    const ScopedExportHome home;
    DragSpy spy;

    for (const int index : { 0, 1 })
    {
        const auto reference = textAlone ({ 274, 212 }, "nothing rendered yet", condensedItalicFont (14.0f), Palette::textSoft,
                                          { 0.0f, 0.0f, 274.0f, 212.0f }, juce::Justification::centred);
        // The area is inset by 3 px on all sides, 274 - 6 by 212 - 6, to leave out the outline.
        // Any stray caption text inside it would break the match.
        EXPECT_TRUE (inkMatches (render (index), reference, { 3, 3, 268, 206 }, isTextInk)) << index;

        MouseGesture gesture (strip (index), { 100.0f, 100.0f });
        gesture.press();
        gesture.dragBy (30.0f, 0.0f);
        gesture.release();
    }

    EXPECT_TRUE (spy.calls.empty());
    // An attempt without a result must not leave an empty export folder behind.
    EXPECT_FALSE (home.documents().exists());
}

TEST_F (ResultStripTest, DragExportsOncePerGestureFromEightPixels)
{
    const ScopedExportHome home;
    giveResult (processor.loop, "KESTLE 5");
    giveResult (processor.gate, "VOCAL HOLD");

    struct Case { int index; const char* folder; };
    for (const auto& c : { Case { 0, "Loops" }, Case { 1, "Gates" } })
    {
        DragSpy spy;
        MouseGesture gesture (strip (c.index), { 100.0f, 100.0f });
        gesture.press();
        gesture.dragBy (7.0f, 0.0f);
        // The offset counts from the press, not from the previous move: (4, 6) is 7.2 px away,
        // whereas added to the earlier 7 it would be past the threshold.
        gesture.dragBy (4.0f, 6.0f); // 7.2 px rounds to 7
        EXPECT_TRUE (spy.calls.empty()) << c.folder;
        EXPECT_FALSE (home.folder (c.folder).exists()) << c.folder;

        gesture.dragBy (5.0f, 6.0f); // 7.8 px rounds to 8
        gesture.dragBy (40.0f, 30.0f);
        // Asserted before indexing, as calls[0] needs an entry. The further move to (40, 30) must
        // not have added a second drag.
        ASSERT_EQ (spy.calls.size(), 1u) << c.folder;
        const juce::File dragged (spy.calls[0].files[0]);
        EXPECT_EQ (spy.calls[0].files.size(), 1);
        EXPECT_TRUE (dragged.existsAsFile()) << c.folder;
        EXPECT_EQ (dragged.getParentDirectory(), home.folder (c.folder));
        EXPECT_FALSE (spy.calls[0].canMoveFiles);
        EXPECT_EQ (spy.calls[0].source, &strip (c.index));

        gesture.release();
        // A new press makes the strip ready again, and 8 px straight up is enough, so the
        // direction of the drag does not matter.
        gesture.press();
        gesture.dragBy (0.0f, -8.0f);
        EXPECT_EQ (spy.calls.size(), 2u) << "a new gesture drags again: " << c.folder;
    }
}

TEST_F (ResultStripTest, FailedExportIsNotRetriedWithinTheGesture)
{
    const ScopedExportHome home;
    DragSpy spy;
    MouseGesture gesture (loopStrip, { 100.0f, 100.0f });

    gesture.press();
    // Unlike an empty pad, an empty strip uses up the gesture with this attempt, so the result
    // that arrives next cannot be dragged until the mouse is pressed again.
    gesture.dragBy (10.0f, 0.0f); // nothing rendered: no file
    giveResult (processor.loop, "KESTLE 5");
    gesture.dragBy (20.0f, 0.0f);
    EXPECT_TRUE (spy.calls.empty());

    gesture.release();
    gesture.press();
    gesture.dragBy (10.0f, 0.0f);
    EXPECT_EQ (spy.calls.size(), 1u);
}
