/*
 * Fills a pad record by hand and checks the four short texts made from it, its index and the
 * sample rate.
 */
#include "editor/widgets/PadTexts.h"

#include "engine/common/EngineRecords.h"

#include <gtest/gtest.h>

TEST (PadTexts, NumberNoteLengthAndKey)
{
    struct Case
    {
        int index;
        float chopNote, shownNote;
        int samples;
        double rate;
        const char *number, *note, *length, *key;
    };
    // The length is samples / rate in whole milliseconds: 9261 / 44100 is 210 ms. The key depends
    // on the index alone, running up in semitones from C3 at 0 to D#4 at 15, while a shown note of
    // -1 becomes a dash.
    const Case cases[] {
        { 0, 61.0f, 60.0f, 9261, 44100.0, "01", "C3", "210ms", "KEY C3" }, // the snapped note, not the chop's own
        { 15, 63.0f, 63.0f, 4800, 48000.0, "16", "D#3", "100ms", "KEY D#4" },
        { 9, -1.0f, -1.0f, 441, 44100.0, "10", "-", "10ms", "KEY A3" },
        { 3, 70.0f, 70.0f, 9290, 44100.0, "04", "A#3", "211ms", "KEY D#3" }, // 210.66 ms rounds up
    };

    for (const auto& c : cases)
    {
        Pad pad;
        pad.chop.midiNote = c.chopNote;
        pad.shownNote = c.shownNote;
        pad.buffer = std::make_shared<const juce::AudioBuffer<float>> (2, c.samples);
        pad.loaded = true;

        const auto texts = padTexts (pad, c.index, c.rate);
        EXPECT_EQ (texts.number, c.number) << c.index;
        EXPECT_EQ (texts.note, c.note) << c.index;
        EXPECT_EQ (texts.length, c.length) << c.index;
        EXPECT_EQ (texts.key, c.key) << c.index;
    }
}
