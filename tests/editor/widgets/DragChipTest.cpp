/*
 * Drives a draggable chip with synthetic mouse gestures and checks three outcomes: how often its
 * file provider runs, what the spy records as external drags, and which pixels get painted. The
 * spy is not passed to the chip, so it has to exist before the gesture starts. Painting is checked
 * by rendering the chip over a known opaque colour, then probing pixels or comparing ink with a
 * reference text. The last test swaps the stub provider for a real processor's export and reads
 * the written files back.
 */
#include "editor/widgets/DragChip.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/editor/DragSpy.h"
#include "tests/editor/MouseGesture.h"
#include "tests/editor/PixelProbes.h"
#include "tests/editor/TextInk.h"
#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/ExportTestHome.h"
#include "tests/engine/RenderFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace
{
// The bytes are UTF-8, so they go through CharPointer_UTF8; juce::String's plain char constructor
// expects ASCII.
const juce::String arrowAndSpace (juce::CharPointer_UTF8 ("\xe2\x87\xa1 "));

// A chip whose provider counts its calls and returns `files`.
struct CountingChip
{
    // The lambda captures this to reach the counter, so the struct has to stay at the address
    // where it was built. The list is captured by value and outlives the constructor's argument.
    explicit CountingChip (juce::StringArray files = { "/tmp/one.wav" })
        : chip ("LOOP WAV", [this, files] { ++calls; return files; })
    {
        chip.setBounds (0, 0, 92, 26);
    }

    int calls = 0;
    DragChip chip;
};

// The bounds of the first glyph's ink in a text image; the space after the glyph ends it.
juce::Rectangle<int> firstGlyphInk (const juce::Image& text)
{
    // Half opacity is the limit, so faint antialiased fringes do not widen the measured box.
    const auto inked = [&] (int x, int y) { return alphaAt (text, x, y) >= 128; };
    const auto columnInked = [&] (int x)
    {
        for (int y = 0; y < text.getHeight(); ++y)
            if (inked (x, y))
                return true;
        return false;
    };

    // On an image without ink, left runs to the full width and the result is one pixel wide, which
    // the caller's size asserts reject.
    int left = 0;
    while (left < text.getWidth() && ! columnInked (left))
        ++left;

    int right = left, top = text.getHeight(), bottom = -1;
    for (int x = left; x < std::min (left + 30, text.getWidth()); ++x) // narrower than glyph and space together
        for (int y = 0; y < text.getHeight(); ++y)
            if (inked (x, y))
            {
                right = x;
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    // right and bottom are the last inked pixels, while a rectangle's far edges are exclusive,
    // hence the + 1; the caller subtracts it again.
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// The chip drawn over an opaque panel colour, optionally magnified.
juce::Image renderOnPanel (DragChip& chip, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) chip.getWidth() * scale),
                       juce::roundToInt ((float) chip.getHeight() * scale), true);
    juce::Graphics g (image);
    // The opaque base makes the result of translucent fills and outlines computable with
    // overlaidWith.
    g.fillAll (Palette::panel);
    g.addTransform (juce::AffineTransform::scale (scale));
    chip.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (DragChip, DragAsksTheProviderOnceFromEightPixels)
{
    struct Case { float dx, dy; bool starts; };
    const Case cases[] {
        { 7.0f, 0.0f, false }, { 4.0f, 6.0f, false }, // 7.2 px rounds to 7
        { 8.0f, 0.0f, true },  { 5.0f, 6.0f, true },  // 7.8 px rounds to 8
        { 0.0f, -8.0f, true },
    };

    for (const auto& c : cases)
    {
        // A fresh spy and chip per case start both counts at zero.
        DragSpy spy;
        CountingChip counting;
        MouseGesture gesture (counting.chip, { 40.0f, 13.0f });
        gesture.press();
        gesture.dragBy (c.dx, c.dy);
        EXPECT_EQ (counting.calls, c.starts ? 1 : 0) << c.dx << ", " << c.dy;
        EXPECT_EQ (spy.calls.size(), c.starts ? 1u : 0u) << c.dx << ", " << c.dy;
    }
}

// The second dragBy of a round is also past the threshold, so a chip that started a drag on each
// move would fail the size check in the first round.
TEST (DragChip, DragsTheWholeListUnmovedAndAgainInTheNextGesture)
{
    DragSpy spy;
    const juce::StringArray files { "/tmp/a.wav", "/tmp/b.wav", "/tmp/c.wav" };
    CountingChip counting (files);
    MouseGesture gesture (counting.chip, { 10.0f, 10.0f });

    for (int round = 1; round <= 2; ++round)
    {
        gesture.press();
        gesture.dragBy (10.0f, 0.0f);
        gesture.dragBy (30.0f, 0.0f);
        gesture.release();

        ASSERT_EQ (spy.calls.size(), (size_t) round);
        EXPECT_EQ (spy.calls.back().files, files);
        EXPECT_FALSE (spy.calls.back().canMoveFiles);
        EXPECT_EQ (spy.calls.back().source, &counting.chip);
    }
    // Two gestures with two moves each give two calls: the provider is asked once per gesture, not
    // once per move.
    EXPECT_EQ (counting.calls, 2);
}

TEST (DragChip, NothingToDragOrDisabledStartsNothing)
{
    // One spy watches all three chips, so the single empty check at the end covers them together.
    DragSpy spy;

    CountingChip empty (juce::StringArray {});
    CountingChip disabled;
    disabled.chip.setEnabled (false);
    DragChip withoutProvider ("ALL CHOPS", {});
    withoutProvider.setBounds (0, 0, 150, 26);

    for (auto* chip : { &empty.chip, &disabled.chip, &withoutProvider })
    {
        MouseGesture gesture (*chip, { 10.0f, 10.0f });
        gesture.press();
        gesture.dragBy (20.0f, 0.0f);
        gesture.release();
    }

    // An empty list is known only after asking, so that provider runs once and the drag is then
    // dropped. The disabled chip must not ask at all.
    EXPECT_EQ (empty.calls, 1);
    EXPECT_EQ (disabled.calls, 0);
    EXPECT_TRUE (spy.calls.empty());
}

TEST (DragChip, FillAndOutlineFollowTheKindAndTheHover)
{
    // (3, 3) lies in the fill clear of the text; (40, 0) is half covered by the fill and
    // by the outline over it.
    struct Case { bool primary, hovered; juce::Colour fill, outline; };
    const Case cases[] {
        { false, false, juce::Colours::transparentBlack, Palette::textSoft.withAlpha (0.7f) }, // plain: no fill at all
        { false, true, Palette::raised, Palette::orange.withAlpha (0.8f) },
        { true, false, Palette::orange.withAlpha (0.92f), Palette::orangeDark },
        { true, true, Palette::orange, Palette::orangeDark },
    };

    for (const auto& c : cases)
    {
        CountingChip counting;
        counting.chip.primary = c.primary;
        MouseGesture hover (counting.chip, { 40.0f, 13.0f });
        // The unhovered cases also enter first, which checks that leaving restores the resting
        // colours.
        hover.enter();
        if (! c.hovered)
            hover.exit();

        const auto image = renderOnPanel (counting.chip);
        // Half coverage is modelled by halving each alpha, fill first and outline second, as the
        // order changes the blend. The plain resting outline, for example, goes on at 0.7 * 0.5 =
        // 0.35.
        const auto edge = Palette::panel.overlaidWith (c.fill.withMultipliedAlpha (0.5f))
                              .overlaidWith (c.outline.withMultipliedAlpha (0.5f));
        EXPECT_TRUE (pixelIs (image, 3, 3, Palette::panel.overlaidWith (c.fill))) << c.primary << c.hovered;
        EXPECT_TRUE (pixelIs (image, 40, 0, edge, 4)) << c.primary << c.hovered;
    }
}

TEST (DragChip, ArrowIsDrawnInTheTextColourWhereTheMissingGlyphWouldStand)
{
    // Magnified four times so the small glyphs can be probed. The reference is the
    // same text as JUCE draws it, with the font's empty box for the arrow.
    constexpr float scale = 4.0f;
    // The ink test depends on the case because cream text is lighter than its ground and well text
    // is darker than its own. The lambdas capture nothing, so they convert to plain function
    // pointers.
    struct Case { bool primary; juce::Colour text; bool (*isInk) (juce::Colour); };
    const Case cases[] {
        { false, Palette::cream, [] (juce::Colour c) { return c.getGreen() > 140; } },
        { true, Palette::well, [] (juce::Colour c) { return c.getGreen() < 60; } },
    };

    for (const auto& c : cases)
    {
        DragChip chip ("ALL CHOPS", {});
        chip.primary = c.primary;
        chip.setBounds (0, 0, 150, 26);
        const auto image = renderOnPanel (chip, scale);
        const auto reference = textAlone (image.getBounds(), arrowAndSpace + "ALL CHOPS",
                                          monoBoldFont (10.5f).withExtraKerningFactor (0.12f), c.text,
                                          { 0.0f, 0.0f, 150.0f, 26.0f }, juce::Justification::centred,
                                          juce::AffineTransform::scale (scale));

        // The empty box marks where the arrow must appear; if the font drew no box, the probes
        // below would have no position to work from, hence the asserts.
        const auto box = firstGlyphInk (reference);
        ASSERT_GT (box.getWidth(), 8) << "the reference shows no box";
        ASSERT_GT (box.getHeight(), 8) << "the reference shows no box";
        const int left = box.getX(), right = box.getRight() - 1, top = box.getY(), bottom = box.getBottom() - 1;

        // The label is unchanged and in place.
        const juce::Rectangle<int> labelArea (right + 8, 8, image.getWidth() - right - 16, image.getHeight() - 16);
        // The compared area starts 8 px right of the box and ends 8 px inside the image, which is
        // 2 logical pixels at this scale, so the chip's outline stays out of it. With a 600 px
        // image it ends at x = 592.
        EXPECT_TRUE (inkMatches (image, reference, labelArea, c.isInk)) << c.primary;

        // Ink of the text's colour down the middle of the box, none on its sides' lower half,
        // and none above or below it.
        int middleInk = 0;
        // A hollow box would ink this column just at its top and bottom strokes, so requiring ink
        // over more than half the height tells the arrow from the box.
        for (int y = top; y <= bottom; ++y)
            middleInk += c.isInk (image.getPixelAt ((left + right) / 2, y)) ? 1 : 0;
        EXPECT_GT (middleInk, (bottom - top) / 2) << c.primary;

        for (int y = (top + bottom) / 2; y <= bottom; ++y)
            for (const int x : { left, right })
                EXPECT_FALSE (c.isInk (image.getPixelAt (x, y))) << "box side at " << x << ", " << y;

        // The arrow may overshoot the box by 3 px, less than one logical pixel at four times
        // magnification. The top and bottom 8 rows are skipped because of the outline.
        for (int x = left - 2; x <= right + 2; ++x)
            for (int y = 8; y < image.getHeight() - 8; ++y)
                EXPECT_FALSE ((y < top - 3 || y > bottom + 3) && c.isInk (image.getPixelAt (x, y)))
                    << "outside the box at " << x << ", " << y;
    }

    // The arrow belongs to the painting; the label keeps the bare text it was given.
    DragChip chip ("ALL CHOPS", {});
    EXPECT_EQ (chip.label, "ALL CHOPS");
}

TEST (DragChip, AllChopsHandsOverOneWavPerLoadedPadInPadOrder)
{
    const ScopedExportHome home;
    const ScratchFolder scratch;
    const double rate = 44100.0;
    const auto vocalFile = scratch.file ("Lead.wav");
    writeAudioFile (vocalFile, *makeSyntheticVocal (8, rate).buffer, rate, 24);

    VarnelProcessor processor;
    ASSERT_TRUE (processor.loadVocal (vocalFile));
    // The test calls the timer callback itself until the processor has taken over the finished
    // analysis and cleared the job. The limit is 1500 * 20 ms, about 30 seconds, so a stuck job
    // fails the assert instead of hanging.
    for (int tick = 0; tick < 1500 && processor.analysisJob != nullptr; ++tick)
    {
        juce::Thread::sleep (20);
        processor.timerCallback();
    }
    ASSERT_EQ (processor.analysisJob, nullptr);
    // With a single loaded pad the order of the files would prove nothing.
    ASSERT_GT (processor.loadedPadCount(), 1);

    DragSpy spy;
    DragChip chip ("ALL CHOPS", [&processor] { return processor.exportAllChops(); });
    chip.setBounds (0, 0, 150, 26);
    MouseGesture gesture (chip, { 20.0f, 13.0f });
    gesture.press();
    gesture.dragBy (12.0f, 0.0f);

    ASSERT_EQ (spy.calls.size(), 1u);
    const auto& files = spy.calls[0].files;
    ASSERT_EQ (files.size(), processor.loadedPadCount());

    juce::WavAudioFormat wav;
    int pad = 0;
    for (const auto& path : files)
    {
        // Steps over empty pads to the one this file belongs to. If pads 0 and 2 were loaded, the
        // second file would be matched with pad 2 and its name would have to contain " chop 03 ".
        // The equal counts asserted above keep this search within the loaded pads.
        while (! processor.pads[pad].loaded)
            ++pad;
        const juce::File file (path);
        EXPECT_EQ (file, processor.chopExports[pad].file) << path;
        EXPECT_TRUE (file.getFileName().contains (" chop " + juce::String (pad + 1).paddedLeft ('0', 2) + " ")) << path;

        // The reader takes ownership of the released stream; true has the stream deleted if
        // opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << path;
        EXPECT_EQ (reader->lengthInSamples, processor.pads[pad].buffer->getNumSamples()) << path;
        ++pad;
    }
}
