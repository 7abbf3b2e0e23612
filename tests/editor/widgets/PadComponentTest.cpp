/*
 * Exercises a pad that previews its chop on a press, flashes, and hands the chop over as a WAV
 * file when dragged out. Most tests fill a processor's pad record directly and send mouse events
 * through a parent component, then read the trigger queue, the drag spy or a painted image. An
 * empty pad and a failed export behave differently within one gesture: the first leaves the
 * gesture open for a later drag, the second uses it up. One test renders real chops and compares
 * the dragged file with the pad's buffer sample by sample.
 */
#include "editor/widgets/PadComponent.h"

#include "editor/kit/Palette.h"
#include "engine/common/BufferHelpers.h"
#include "engine/processor/ParamIDs.h"
#include "tests/editor/DragSpy.h"
#include "tests/editor/MouseEvents.h"
#include "tests/editor/PixelProbes.h"
#include "tests/engine/ExportTestHome.h"
#include "tests/engine/RenderFixtures.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// The second channel runs 40 samples ahead, so the two channels differ. Peaks stay within 0.5.
SharedBuffer chopBuffer (int samples)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < 2; ++c)
            buffer->setSample (c, i, 0.5f * std::sin (0.02f * (float) (i + 40 * c)));
    return buffer;
}

void loadPad (VarnelProcessor& processor, int index, SharedBuffer buffer)
{
    auto& pad = processor.pads[index];
    // The overview reads the buffer, so it has to be made before the next line moves the pointer
    // away.
    pad.overview = makePeakOverview (*buffer, 48);
    pad.buffer = std::move (buffer);
    pad.shownNote = 62.0f;
    pad.loaded = true;
}

// A pad inside a parent scaled by `scale`, as the editor scales its content; mouse
// positions are given in the parent's (physical) pixels.
struct PadFixture : ::testing::Test
{
    static constexpr int index = 3;

    explicit PadFixture (float scale = 1.0f)
    {
        // The scale sits on the pad as a transform, so the pad's own size stays 98 x 59 while its
        // area in the parent grows.
        parent.addAndMakeVisible (pad);
        pad.setBounds (0, 0, 98, 59);
        pad.setTransform (juce::AffineTransform::scale (scale));
        parent.setSize (200, 120);
    }

    juce::MouseEvent at (juce::Point<float> position, juce::Point<float> pressedAt)
    {
        // Both the position and the press point are converted into the pad's own coordinates. With
        // a scale of 2, x = 14 in the parent becomes 7 in the pad, and distances shrink alike.
        return mouseEventOn (parent, position, pressedAt, position != pressedAt).getEventRelativeTo (&pad);
    }

    // One press at (10, 10), a drag through each x offset, and the release.
    void gesture (std::initializer_list<float> offsets)
    {
        // Offsets count from this press point, not from the previous move.
        const juce::Point<float> press { 10.0f, 10.0f };
        pad.mouseDown (at (press, press));
        for (const auto dx : offsets)
            pad.mouseDrag (at (press.translated (dx, 0.0f), press));
        pad.mouseUp (at (press, press));
    }

    // Nothing consumes the queue in these tests, so entries stay countable after the press.
    int queuedTriggers() const { return processor.padTriggerFifo.getNumReady(); }

    // Destruction runs in reverse: the pad goes first, while its parent and the processor it was
    // built with still exist.
    ScopedExportHome home;
    DragSpy spy;
    VarnelProcessor processor;
    juce::Component parent;
    PadComponent pad { processor, index };
};
} // namespace

TEST_F (PadFixture, AClickOnALoadedPadPreviewsItAndFlashes)
{
    loadPad (processor, index, chopBuffer (4410));
    pad.mouseDown (at ({ 10, 10 }, { 10, 10 }));

    EXPECT_EQ (pad.flash, 1.0f);
    ASSERT_EQ (queuedTriggers(), 1);
    int start1, size1, start2, size2;
    // Looks up the slot of the oldest entry without removing it, since finishedRead is not called.
    processor.padTriggerFifo.prepareToRead (1, start1, size1, start2, size2);
    EXPECT_EQ (processor.padTriggers[start1].pad, index);
    EXPECT_EQ (processor.padTriggers[start1].velocity, 1.0f);
}

TEST_F (PadFixture, AClickOnAnEmptyPadDoesNothing)
{
    pad.mouseDown (at ({ 10, 10 }, { 10, 10 }));

    EXPECT_EQ (pad.flash, 0.0f);
    EXPECT_EQ (queuedTriggers(), 0);
}

TEST_F (PadFixture, AFullTriggerQueueStillFlashes)
{
    loadPad (processor, index, chopBuffer (4410));
    // The loop ends only if previewChop takes a slot on each call, even for pad 0, which has no
    // chop here.
    while (processor.padTriggerFifo.getFreeSpace() > 0)
        processor.previewChop (0, 0.5f);
    // The count is read back because an AbstractFifo holds one entry fewer than its total size.
    const int full = queuedTriggers();

    pad.mouseDown (at ({ 10, 10 }, { 10, 10 }));

    EXPECT_EQ (pad.flash, 1.0f);
    EXPECT_EQ (queuedTriggers(), full);
}

TEST (PadComponent, MovingBetweenPadsReportsLeaveThenEnter)
{
    VarnelProcessor processor;
    PadComponent third (processor, 3), fourth (processor, 4);
    std::vector<int> hovered;
    // Both pads report to one handler: entering passes the pad's index, leaving passes -1. A leave
    // arriving after the next enter would wipe out the new hover, which is why the sequence is
    // compared as a whole.
    third.onHover = fourth.onHover = [&] (int i) { hovered.push_back (i); };

    third.mouseEnter (mouseEventOn (third, { 5, 5 }));
    third.mouseExit (mouseEventOn (third, { 97, 5 }));
    fourth.mouseEnter (mouseEventOn (fourth, { 0, 5 }));

    EXPECT_EQ (hovered, (std::vector<int> { 3, -1, 4 }));
}

TEST_F (PadFixture, ADragOutStartsOnceAtEightPixels)
{
    struct Case
    {
        std::initializer_list<float> offsets;
        size_t drags;
    };
    const Case cases[] {
        { { 7.0f }, 0 },
        { { 3.0f, 7.4f }, 0 }, // rounds to 7
        { { 7.5f }, 1 },       // rounds to 8
        { { 8.0f }, 1 },
        { { 2.0f, 8.0f, 30.0f, 200.0f, -50.0f }, 1 },
    };

    loadPad (processor, index, chopBuffer (4410));
    for (const auto& c : cases)
    {
        // The pad and spy are shared by all cases, so earlier drags are cleared. A pad that did
        // not reset on the next press would fail the cases after the first drag.
        spy.calls.clear();
        gesture (c.offsets);
        ASSERT_EQ (spy.calls.size(), c.drags) << *c.offsets.begin();
        if (c.drags == 0)
            continue;

        const auto& call = spy.calls.front();
        ASSERT_EQ (call.files.size(), 1);
        EXPECT_TRUE (juce::File (call.files[0]).existsAsFile());
        EXPECT_TRUE (juce::File (call.files[0]).isAChildOf (home.folder ("Chops")));
        EXPECT_FALSE (call.canMoveFiles);
        EXPECT_EQ (call.source, &pad);
    }
}

namespace
{
// TEST_F default-constructs its fixture, so a different scale needs a type of its own.
struct ScaledPadFixture : PadFixture
{
    ScaledPadFixture() : PadFixture (2.0f) {}
};
} // namespace

TEST_F (ScaledPadFixture, TheDragDistanceIsInLogicalPixels)
{
    loadPad (processor, index, chopBuffer (4410));

    gesture ({ 14.0f }); // 7 logical pixels
    EXPECT_TRUE (spy.calls.empty());
    // 16 physical pixels are 8 logical ones at this scale, just enough to start.
    gesture ({ 16.0f });
    EXPECT_EQ (spy.calls.size(), 1u);
}

// A drag over an empty pad must neither start anything nor use up the gesture, so a chop arriving
// before the release can still be dragged without a new press.
TEST_F (PadFixture, AnEmptyPadStaysReadyForTheSameGesture)
{
    const juce::Point<float> press { 10.0f, 10.0f };
    pad.mouseDown (at (press, press));
    pad.mouseDrag (at (press.translated (20.0f, 0.0f), press));
    EXPECT_TRUE (spy.calls.empty());
    EXPECT_FALSE (home.folder ("Chops").exists());

    loadPad (processor, index, chopBuffer (4410)); // the analysis hands over mid-gesture
    pad.mouseDrag (at (press.translated (25.0f, 0.0f), press));
    EXPECT_EQ (spy.calls.size(), 1u);
}

// The pad still counts as loaded, but its buffer has no samples, so the export fails on the first
// move. Restoring the buffer does not help until a new press, which keeps a failing export from
// running again on each mouse move.
TEST_F (PadFixture, AFailedExportIsNotRetriedInTheSameGesture)
{
    loadPad (processor, index, chopBuffer (4410));
    processor.pads[index].buffer = std::make_shared<const juce::AudioBuffer<float>> (2, 0); // nothing to write

    const juce::Point<float> press { 10.0f, 10.0f };
    pad.mouseDown (at (press, press));
    pad.mouseDrag (at (press.translated (10.0f, 0.0f), press));
    processor.pads[index].buffer = chopBuffer (4410);
    pad.mouseDrag (at (press.translated (20.0f, 0.0f), press));
    EXPECT_TRUE (spy.calls.empty());
    pad.mouseUp (at (press, press));

    gesture ({ 10.0f });
    EXPECT_EQ (spy.calls.size(), 1u);
}

TEST (PadComponent, DraggedFileHoldsThePadsRenderedChopAs24BitWav)
{
    constexpr double rate = 48000.0;
    ScopedExportHome home;
    DragSpy spy;
    VarnelProcessor processor;
    setParameter (processor, ParamIDs::pitchMode, 1.0f); // varispeed: a quick render
    installVocal (processor, makeSyntheticVocal (4, rate), rate);
    processor.rebuildChops();
    // Shares ownership of the rendered buffer, so it stays available for the comparison below.
    const auto rendered = processor.pads[2].buffer;
    ASSERT_NE (rendered, nullptr);

    PadComponent pad (processor, 2);
    pad.setSize (98, 59);
    pad.mouseDown (mouseEventOn (pad, { 10, 10 }, { 10, 10 }));
    // The move is 20 px, well past the threshold; the last argument marks the mouse as dragged.
    pad.mouseDrag (mouseEventOn (pad, { 30, 10 }, { 10, 10 }, true));
    ASSERT_EQ (spy.calls.size(), 1u);
    ASSERT_EQ (spy.calls[0].files.size(), 1);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (spy.calls[0].files[0])));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, rate);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, rendered->getNumSamples());

    juce::AudioBuffer<float> read (2, rendered->getNumSamples());
    ASSERT_TRUE (reader->read (&read, 0, read.getNumSamples(), 0, true, true));
    // One step of a 24-bit sample is 1 / 2^23, about 1.2e-7, so the tolerance leaves room for
    // rounding. A 16-bit file, with steps of about 3.1e-5, would not pass.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < read.getNumSamples(); ++i)
            ASSERT_NEAR (read.getSample (c, i), rendered->getSample (c, i), 1.0e-6f) << c << ", " << i;
}

TEST_F (PadFixture, AnEmptyPadShowsOnlyItsNumberOnADimBody)
{
    const auto image = paintedImage (pad);
    const auto body = Palette::well.withAlpha (0.6f);
    const juce::Rectangle<int> number { 6, 6, 24, 14 };

    // Stays 4 px clear of the edges of the 98 x 59 pad.
    for (int y = 4; y < 55; ++y)
        for (int x = 4; x < 94; ++x)
            if (! number.contains (x, y))
            {
                // ASSERT stops at the first wrong pixel instead of reporting thousands.
                ASSERT_TRUE (pixelIs (image, x, y, body, 2));
            }

    // The number is there, in the muted grey rather than orange.
    const auto strongest = brightestPixel (image, number);
    EXPECT_GT (strongest.getBrightness(), body.getBrightness() + 0.15f);
    // Grey has nearly equal red and green, whereas in orange red lies far above green.
    EXPECT_LT (std::abs (strongest.getRed() - strongest.getGreen()), 30);
}

TEST_F (PadFixture, BodyAndWaveformFollowHoverAndFlash)
{
    // A 200 x 120 pad: its waveform fills rows 23 to 99, a bar of full peaks covers
    // rows 27 to 95; row 21 shows the body alone.
    pad.setSize (200, 120);
    const juce::Point<int> bodyPixel { 100, 21 }, wavePixel { 100, 61 };
    struct Case
    {
        bool loaded, hovered;
        float flash;
        juce::Colour body, wave;
    };
    // The flash lays pink over the body at up to 0.45 alpha, so 0.5 gives 0.225. The waveform is
    // drawn without that tint, and its expected colour depends on hover alone.
    const auto flashed = [] (juce::Colour base, float flash) { return base.overlaidWith (Palette::pink.withAlpha (flash * 0.45f)); };
    const auto dim = Palette::well.withAlpha (0.6f);
    const Case cases[] {
        { true, false, 0.0f, Palette::panel, Palette::orangeDark },
        { true, true, 0.0f, Palette::raised, Palette::orange },
        { true, false, 1.0f, flashed (Palette::panel, 1.0f), Palette::orangeDark },
        { true, true, 0.5f, flashed (Palette::raised, 0.5f), Palette::orange },
        { false, true, 0.0f, dim, dim },
    };

    // Constant full-scale samples give full peaks everywhere, so the probe on the waveform's
    // middle row is sure to hit a bar.
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, 480);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer->getWritePointer (c), 1.0f, 480);

    for (const auto& c : cases)
    {
        // Empties the pad so the last, unloaded case does not inherit an earlier chop; it must
        // also ignore the hover.
        processor.pads[index] = {};
        if (c.loaded)
            loadPad (processor, index, buffer);
        if (c.hovered)
            pad.mouseEnter (at ({ 50, 50 }, { 50, 50 }));
        else
            pad.mouseExit (at ({ 250, 50 }, { 250, 50 }));
        pad.flash = c.flash;

        const auto image = paintedImage (pad);
        EXPECT_TRUE (pixelIs (image, bodyPixel.x, bodyPixel.y, c.body)) << c.loaded << c.hovered << c.flash;
        EXPECT_TRUE (pixelIs (image, wavePixel.x, wavePixel.y, c.wave)) << c.loaded << c.hovered << c.flash;
    }
}
