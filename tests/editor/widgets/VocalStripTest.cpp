/*
 * Drives a vocal strip on a real processor and checks the result through the processor's state,
 * the status text and the pixels of a painted image. The drop tests write short audio files to a
 * scratch folder and hand their paths to the strip as a file drag would. The marker and pill tests
 * skip loading: a fixture fills in the vocal, its name and the chops directly, then paints.
 * Expected colours are composited from the palette, so they follow a change of palette, while
 * positions are fixed pixel numbers that depend on the strip's layout.
 */
#include "editor/widgets/VocalStrip.h"

#include "editor/kit/Palette.h"
#include "editor/widgets/VocalStripTexts.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/editor/MouseEvents.h"
#include "tests/editor/PixelProbes.h"
#include "tests/engine/AudioFileFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
// Whether a pixel is `ink` over the strip's background at 70 % cover or more. Thin
// glyph stems of small text never cover a whole pixel.
::testing::AssertionResult showsInk (juce::Colour pixel, juce::Colour ink)
{
    // Text pixels are blends of background and ink, so the test works on offsets from the
    // background: a blend lies on the straight line from background to ink, and its place on that
    // line is the cover.
    const auto bg = Palette::stripBg;
    const float d[3] { (float) (ink.getRed() - bg.getRed()), (float) (ink.getGreen() - bg.getGreen()),
                       (float) (ink.getBlue() - bg.getBlue()) };
    const float p[3] { (float) (pixel.getRed() - bg.getRed()), (float) (pixel.getGreen() - bg.getGreen()),
                       (float) (pixel.getBlue() - bg.getBlue()) };
    const auto dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Projects the pixel onto that line. With an ink offset of (100, 100, 100), a pixel offset of
    // (80, 80, 80) gives 24000 / 30000 = 0.8 cover. When the ink is the background itself the line
    // has no length; cover is then 1 and the residual below becomes the pixel's plain distance
    // from the background.
    const auto cover = dd > 0.0f ? (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd : 1.0f;
    // The largest channel error against the ideal blend. It rejects a pixel that is bright enough
    // but of another hue, which the projection alone would let through.
    auto residual = 0.0f;
    for (int i = 0; i < 3; ++i)
        residual = std::max (residual, std::abs (p[i] - cover * d[i]));

    if (cover >= 0.7f && cover <= 1.05f && residual <= 8.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pixel.toDisplayString (false) << " is not " << ink.toDisplayString (false)
                                         << " (cover " << cover << ", off by " << residual << ")";
}

// A mono tone of the given length, written as a 16-bit WAV.
juce::File writeTone (const ScratchFolder& scratch, const juce::String& name, int samples)
{
    juce::AudioBuffer<float> tone (1, samples);
    for (int i = 0; i < samples; ++i)
        tone.setSample (0, i, 0.4f * std::sin (0.05f * (float) i));
    const auto file = scratch.file (name);
    // A failed assertion in the writer only returns from the writer, so the test goes on with the
    // path and may report further failures after the first.
    writeAudioFile (file, tone, 44100.0);
    return file;
}

juce::StringArray pathsOf (std::initializer_list<juce::File> files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}

// A strip over a 4000-sample vocal with no waveform drawn, so only markers and the
// pill show in the waveform area (8, 10, 400, 100): 10 samples per pixel.
struct LoadedStrip : ::testing::Test
{
    // 416 less 8 px on both sides leaves the 400 px waveform area, and 4000 samples over 400 px
    // give the 10 samples per pixel. Changing the width or the vocal's length shifts the marker
    // positions the tests expect. Row 100 lies well below the pill, so probes there meet only
    // markers and background.
    static constexpr int width = 416, height = 120, probeRow = 100;

    LoadedStrip()
    {
        processor.vocal = std::make_shared<const juce::AudioBuffer<float>> (1, 4000);
        processor.vocalName = "take";
        processor.analysis.onsetCount = 16;
        strip.setSize (width, height);
    }

    // Replaces the chops with spans given in samples; fields other than start and end keep their
    // defaults.
    void setChops (const std::vector<std::pair<int, int>>& spans)
    {
        processor.analysis.chops.clear();
        for (const auto& [start, end] : spans)
        {
            ChopInfo chop;
            chop.start = start;
            chop.end = end;
            processor.analysis.chops.push_back (chop);
        }
    }

    // The colour of a marker drawn once over bare background. Overlapping markers would blend
    // twice and not match it.
    static juce::Colour marker (juce::Colour colour, float alpha) { return Palette::stripBg.overlaidWith (colour.withAlpha (alpha)); }

    // The strip works on this processor, so the processor is declared first: it is built before
    // the strip and destroyed after it.
    VarnelProcessor processor;
    VocalStrip strip { processor };
};
} // namespace

TEST (VocalStrip, TakesADragWhenTheFirstFileIsAudio)
{
    struct Case
    {
        juce::StringArray files;
        bool interested;
    };
    // A directory that really exists, unlike the made-up /stems paths, which have to be judged by
    // name.
    const juce::String folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    // The first entry alone decides: a text file after audio is accepted, audio after a text file
    // is not. Letter case is ignored, only the last extension counts, and an empty list is
    // refused.
    const Case cases[] {
        { { "/stems/lead.WAV" }, true },
        { { "/stems/lead.Aiff" }, true },
        { { "/stems/lead.caf" }, true },
        { { "/stems/lead.m4a", "/stems/notes.txt" }, true },
        { { "/stems/lead.flac", "/stems/b.ogg", "/stems/c.mp3", "/stems/d.aif" }, true },
        { { folder }, false },
        { { "/stems/notes.txt", "/stems/lead.wav" }, false },
        { { "/stems/lead" }, false },
        { { "/stems/lead.wav.txt" }, false },
        { {}, false },
    };

    VarnelProcessor processor;
    VocalStrip strip (processor);
    for (const auto& c : cases)
        EXPECT_EQ (strip.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (", ");
}

TEST (VocalStrip, DropLoadsOnlyTheFirstFile)
{
    ScratchFolder scratch;
    // 22050 samples at 44.1 kHz are half a second, long enough to load; the 1000 samples of the
    // third file are about 23 ms and get refused.
    const auto first = writeTone (scratch, "first.wav", 22050);
    const auto second = writeTone (scratch, "second.wav", 22050);
    const auto tooShort = writeTone (scratch, "tiny.wav", 1000);

    {
        VarnelProcessor processor;
        VocalStrip strip (processor);
        strip.filesDropped (pathsOf ({ first, second, tooShort }), 10, 10);
        EXPECT_EQ (processor.vocalName, "first");
        // The list ends with a file that would be refused, so an empty error text shows that the
        // later files were not even tried.
        EXPECT_TRUE (processor.errorText.isEmpty());
    }
    {
        // The refused first file is not passed over for the next one.
        VarnelProcessor processor;
        VocalStrip strip (processor);
        strip.filesDropped (pathsOf ({ tooShort, second }), 10, 10);
        EXPECT_EQ (processor.vocal, nullptr);
        EXPECT_TRUE (vocalStatusText (processor).startsWith ("(!) COULD NOT READ TINY.WAV")) << vocalStatusText (processor);
    }
    {
        // A refused drop over a loaded vocal keeps the vocal and shows the error instead of its name.
        VarnelProcessor processor;
        VocalStrip strip (processor);
        strip.filesDropped (pathsOf ({ first }), 10, 10);
        // Holding this copy keeps the first buffer alive, so equal pointers below mean the very
        // same buffer and not a new one at a reused address.
        const auto loaded = processor.vocal;
        strip.filesDropped (pathsOf ({ tooShort, second }), 10, 10);
        EXPECT_EQ (processor.vocal, loaded);
        EXPECT_EQ (processor.vocalName, "first");
        EXPECT_TRUE (vocalStatusText (processor).startsWith ("(!) COULD NOT READ TINY.WAV")) << vocalStatusText (processor);
    }
}

TEST (VocalStrip, APressThatWasADragOpensNoDialog)
{
    VarnelProcessor processor;
    VocalStrip strip (processor);
    strip.setSize (300, 86);

    // Only the release is sent, with no press or drag event before it, so the strip has to tell a
    // drag from a click by this event alone.
    strip.mouseUp (mouseEventOn (strip, { 40.0f, 40.0f }, { 10.0f, 10.0f }, true));
    EXPECT_FALSE (strip.hasDialog());
}

TEST (VocalStrip, OutlineTurnsPinkWhileADragIsOver)
{
    VarnelProcessor processor;
    VocalStrip strip (processor);
    strip.setSize (300, 86);
    const auto idle = Palette::stripBg.overlaidWith (Palette::cream.withAlpha (0.28f));
    const juce::StringArray files { "/stems/lead.wav" };

    EXPECT_TRUE (pixelIs (paintedImage (strip), 0, 0, idle));
    strip.fileDragEnter (files, 5, 5);
    EXPECT_TRUE (pixelIs (paintedImage (strip), 0, 0, Palette::pink));
    strip.fileDragExit (files);
    EXPECT_TRUE (pixelIs (paintedImage (strip), 0, 0, idle));
    strip.fileDragEnter (files, 5, 5);
    // JUCE may not call fileDragExit after a drop, so the drop itself has to clear the drag state,
    // even when the list is empty and there is nothing to load.
    strip.filesDropped ({}, 5, 5);
    EXPECT_TRUE (pixelIs (paintedImage (strip), 0, 0, idle));
}

TEST (VocalStrip, EmptyViewShowsPromptHintAndError)
{
    // Columns clear of the drips; the prompt's ink in rows 25 to 43, the hint's in 47 to 61.
    const juce::Rectangle<int> prompt { 330, 25, 110, 19 }, hint { 330, 47, 110, 15 }, beside { 370, 47, 70, 15 };
    struct Case
    {
        const char* what;
        bool dragOver;
        const char* error;
        juce::Rectangle<int> area;
        juce::Colour ink;
    };
    const Case cases[] {
        { "prompt", false, "", prompt, Palette::textSoft },
        { "hint", false, "", hint, Palette::textMuted },
        { "error", false, "could not read x.wav", hint, Palette::cream },
        { "release text", true, "", { 315, 30, 35, 26 }, Palette::cream },
        { "no hint while a drag is over", true, "", beside, Palette::stripBg },
    };

    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        processor.errorText = c.error;
        VocalStrip strip (processor);
        strip.setSize (600, 86);
        if (c.dragOver)
            strip.fileDragEnter ({ "/stems/lead.wav" }, 5, 5);

        // The brightest pixel stands for the text's ink. In the last case the ink is the
        // background colour, so the check passes only if nothing noticeably brighter was drawn in
        // that area.
        EXPECT_TRUE (showsInk (brightestPixel (paintedImage (strip), c.area), c.ink)) << c.what;
    }
}

TEST_F (LoadedStrip, MarkersSitAtTheirChopsFirstFourBrighter)
{
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < 16; ++i)
        spans.emplace_back (i * 250, i * 250 + 100); // 10 px wide, every 25 px
    setChops (spans);
    const auto image = paintedImage (strip);

    for (int i = 0; i < 16; ++i)
    {
        // Chop i starts at sample 250 * i, which is 25 * i px into an area that begins at x = 8;
        // chop 3 starts at x = 83. Its 100 samples fill columns left to left + 9, so left + 10
        // must be bare again.
        const int left = 8 + 25 * i;
        const auto expected = marker (Palette::orange, i < 4 ? 0.28f : 0.14f);
        EXPECT_TRUE (pixelIs (image, left, probeRow, expected)) << i;
        EXPECT_TRUE (pixelIs (image, left + 9, probeRow, expected)) << i;
        EXPECT_TRUE (pixelIs (image, left + 10, probeRow, Palette::stripBg)) << i;
    }
}

TEST_F (LoadedStrip, AMarkerIsAtLeastOneAndAHalfPixelsWide)
{
    setChops ({ { 1000, 1000 }, { 2000, 2004 } }); // 0 and 0.4 px at x = 108 and 208
    const auto image = paintedImage (strip);
    // A width of 1.5 px fills one column and half of the next. Half cover of a 0.28 alpha looks
    // like 0.14, and the wider tolerance on that column allows for rounding in the antialiasing.
    const auto full = marker (Palette::orange, 0.28f), half = marker (Palette::orange, 0.14f);

    for (const int left : { 108, 208 })
    {
        EXPECT_TRUE (pixelIs (image, left - 1, probeRow, Palette::stripBg)) << left;
        EXPECT_TRUE (pixelIs (image, left, probeRow, full)) << left;
        EXPECT_TRUE (pixelIs (image, left + 1, probeRow, half, 4)) << left;
        EXPECT_TRUE (pixelIs (image, left + 2, probeRow, Palette::stripBg)) << left;
    }
}

TEST_F (LoadedStrip, TheHighlightedChopIsPinkAndAnyOtherValueLightsNothing)
{
    setChops ({ { 0, 100 }, { 1000, 1100 }, { 2000, 2100 } }); // x = 8, 108 and 208, 10 px wide
    const auto plain = paintedImage (strip);

    // The index counts from zero, so this lights the third marker, at x = 208 to 217; the second
    // one must stay orange.
    strip.highlightedChop = 2;
    const auto lit = paintedImage (strip);
    EXPECT_TRUE (pixelIs (lit, 212, probeRow, marker (Palette::pink, 0.55f)));
    EXPECT_TRUE (pixelIs (lit, 208, probeRow, Palette::pink)); // its 1 px outline
    EXPECT_TRUE (pixelIs (lit, 217, probeRow, Palette::pink));
    EXPECT_TRUE (pixelIs (lit, 112, probeRow, marker (Palette::orange, 0.28f)));

    // With three chops, 3 is the first index past the end and -2 lies below the range. Comparing
    // whole images also catches a stray highlight away from the probed row.
    for (const int beyond : { 3, 16, -2 })
    {
        strip.highlightedChop = beyond;
        EXPECT_TRUE (samePixels (paintedImage (strip), plain)) << beyond;
    }
}

TEST_F (LoadedStrip, ThePillFitsItsTextButStaysInsideTheStrip)
{
    setChops ({ { 0, 4000 } }); // a marker under the whole pill row
    // Where this colour shows, the pill does not reach; any other colour on the row counts as
    // pill.
    const auto uncovered = marker (Palette::orange, 0.28f);
    const int row = 16; // in the pill, below its text

    processor.vocalName = "a";
    auto image = paintedImage (strip);
    EXPECT_TRUE (pixelIs (image, 250, row, uncovered));
    EXPECT_FALSE (pixelIs (image, 20, row, uncovered));

    processor.vocalName = juce::String::repeatedString ("a very long vocal name ", 8);
    image = paintedImage (strip);
    // The long name would need far more than the strip's width, so the pill is cut off: column 405
    // is its last and 406 is free, which leaves 10 px to the strip's right edge.
    EXPECT_FALSE (pixelIs (image, width - 11, row, uncovered));
    EXPECT_TRUE (pixelIs (image, width - 10, row, uncovered));
}
