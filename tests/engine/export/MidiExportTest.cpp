/*
 * Exports patterns to MIDI files and reads them back to check notes, timing, tempo, names and
 * reuse. The processor is built with a chosen number of loaded pads and two small patterns,
 * because the pad count decides which notes come out. The reuse tests also look at the key and
 * file the processor remembers from its last successful export.
 */
#include "tests/engine/ExportTestHome.h"

#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>
#include <regex>

namespace
{
struct MidiProcessor : VarnelProcessor
{
    // Sets only the loaded flags and gives the pads no audio, as the pattern export works without
    // it. The patterns are in place before one is selected. The steps are listed out of time order
    // on purpose of the checks below, which expect them sorted.
    explicit MidiProcessor (int loadedPads)
    {
        vocalName = "Lead vocal";
        for (int pad = 0; pad < loadedPads; ++pad)
            pads[pad].loaded = true;

        // beat, chop offset, semitones, length, velocity
        Pattern steps { "STEPS", 2, { { 4.0, 2, 0.0f, 0.5, 1.0f },
                                      { 4.5, 7, 0.0f, 0.5, 0.9f },
                                      { 3.5, 0, 0.0f, 0.0, 0.85f },
                                      { 1.0, 1, 0.0f, 0.0, 0.8f } } };
        // The move of 5 semitones can't be expressed by the pad notes alone; it is what adds
        // "rhythm" to the file name.
        Pattern moves { "MOVES", 2, { { 0.0, 0, 5.0f, 0.0, 1.0f } } };
        patterns = { steps, moves };
        setPattern (0);
    }

    void setPattern (int index)
    {
        auto* parameter = parameters.getParameter (ParamIDs::pattern);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    }
};

// Holds a note as it stands in the file. The status is the raw byte, so 0x90 is a note on and 0x80
// a note off, both on channel 1, and a wrong channel would fail the comparison.
struct NoteEvent
{
    int tick, status, note, velocity;
    bool operator== (const NoteEvent& other) const
    {
        return tick == other.tick && status == other.status && note == other.note && velocity == other.velocity;
    }
};

// Lets the test framework print readable values when two note lists differ.
std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
{
    return out << "{" << e.tick << ", " << e.status << ", " << e.note << ", " << e.velocity << "}";
}

juce::MidiFile readMidi (const juce::File& file, int& fileType)
{
    juce::FileInputStream input (file);
    juce::MidiFile midi;
    // The false argument stops the reader from adding note offs of its own, so missing ones would
    // be noticed. EXPECT is used because ASSERT can't appear in a function that returns a value.
    EXPECT_TRUE (midi.readFrom (input, false, &fileType));
    return midi;
}
} // namespace

TEST (MidiExport, WritesTheSelectedPatternAsTypeOneAtNineSixtyTicks)
{
    ScopedExportHome home;
    MidiProcessor processor (5);

    const auto file = processor.exportPatternMidi();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), home.folder ("MIDI"));
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(),
                                   std::regex (R"(Lead vocal STEPS_\d{8}-\d{6}_[0-9a-f]{4}\.mid)")))
        << file.getFileName();

    int fileType = -1;
    const auto midi = readMidi (file, fileType);
    EXPECT_EQ (fileType, 1);
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 1);

    const auto& track = *midi.getTrack (0);
    ASSERT_GT (track.getNumEvents(), 0);
    const auto& tempo = track.getEventPointer (0)->message;
    ASSERT_TRUE (tempo.isTempoMetaEvent());
    EXPECT_EQ (tempo.getTimeStamp(), 0.0);
    const auto* data = tempo.getMetaEventData();
    // The tempo is stored as microseconds per beat in three bytes, highest first: 60,000,000 / 135
    // = 444,444.4, cut to 444,444.
    EXPECT_EQ ((data[0] << 16) | (data[1] << 8) | data[2], 444444); // 135 BPM

    std::vector<NoteEvent> notes;
    for (const auto* event : track)
        if (event->message.isNoteOnOrOff())
            notes.push_back ({ (int) event->message.getTimeStamp(), event->message.getRawData()[0],
                               event->message.getNoteNumber(), event->message.getVelocity() });

    // Chop offset mod 5 loaded pads picks the note; a natural length is a sixteenth minus one tick.
    const std::vector<NoteEvent> expected = {
        { 960, 0x90, 61, 102 },  { 1199, 0x80, 61, 0 }, { 3360, 0x90, 60, 108 }, { 3599, 0x80, 60, 0 },
        { 3840, 0x90, 62, 127 }, { 4319, 0x80, 62, 0 }, { 4320, 0x90, 62, 114 }, { 4799, 0x80, 62, 0 },
    };
    // Beat 1.0 starts at 1 * 960 = 960 and ends at 960 + 240 - 1 = 1199. The step at 4.0 lasts 480
    // ticks less one, so it ends at 4319, before the same note starts again at 4320. Offset 7 mod
    // 5 is 2, giving note 62. Velocities are scaled by 127 and rounded: 0.8 gives 101.6, so 102.
    EXPECT_EQ (notes, expected);
}

TEST (MidiExport, NotesWrapByTheLoadedPadCount)
{
    ScopedExportHome home;
    // With two loaded pads, even offsets fall on note 60 and odd ones on 61.
    MidiProcessor processor (2);
    int fileType = 0;
    const auto midi = readMidi (processor.exportPatternMidi(), fileType);
    std::vector<int> onNotes;
    for (const auto* event : *midi.getTrack (0))
        if (event->message.isNoteOn())
            onNotes.push_back (event->message.getNoteNumber());
    EXPECT_EQ (onNotes, (std::vector<int> { 61, 60, 60, 61 })); // offsets 1, 0, 2, 7 in time order
}

TEST (MidiExport, ReusesTheFileWhileTheKeyIsUnchanged)
{
    ScopedExportHome home;
    MidiProcessor processor (4);
    processor.hostBpm = 135.0; // "sync" is on: the host tempo is used

    const auto first = processor.exportPatternMidi();
    ASSERT_TRUE (first.existsAsFile());
    // The key joins the pattern index, the number of loaded pads, the tempo with three decimals
    // and the vocal name. A change in one of them leads to a new file.
    EXPECT_EQ (processor.midiExportKey, "0|4|135.000|Lead vocal");

    processor.hostBpm = 135.0004; // same three decimals
    EXPECT_EQ (processor.exportPatternMidi(), first);

    // Rounds to 135.001, so the key differs although the tempo moved by less than a thousandth.
    processor.hostBpm = 135.0006;
    const auto retimed = processor.exportPatternMidi();
    EXPECT_NE (retimed, first);
    EXPECT_TRUE (first.existsAsFile());

    // Pads 0 to 3 were loaded already; the count goes to 5 even though the loaded pads are no
    // longer adjacent.
    processor.pads[7].loaded = true;
    const auto morePads = processor.exportPatternMidi();
    EXPECT_NE (morePads, retimed);

    morePads.deleteFile();
    const auto rewritten = processor.exportPatternMidi();
    EXPECT_TRUE (rewritten.existsAsFile());
    EXPECT_NE (rewritten, morePads);
    // The first, the retimed and the rewritten file; the one for more pads was deleted.
    EXPECT_EQ (home.filesIn ("MIDI").size(), 3);
}

TEST (MidiExport, PitchMovesAddRhythmToTheName)
{
    ScopedExportHome home;
    MidiProcessor processor (3);
    processor.setPattern (1);
    const auto file = processor.exportPatternMidi();
    // The underscore in the prefix shows that "rhythm" ends the descriptive part and the time
    // stamp follows.
    EXPECT_TRUE (file.getFileName().startsWith ("Lead vocal MOVES rhythm_")) << file.getFileName();
}

TEST (MidiExport, NothingLoadedOrAFailedWriteGivesNoFile)
{
    {
        ScopedExportHome home;
        MidiProcessor processor (0);
        EXPECT_EQ (processor.exportPatternMidi(), juce::File());
        EXPECT_FALSE (home.documents().exists());
    }
    {
        ScopedExportHome home;
        MidiProcessor processor (3);
        const auto earlier = processor.exportPatternMidi();
        const auto key = processor.midiExportKey;
        // Raises the pad count from 3 to 4 and so changes the key; otherwise the earlier file
        // would be returned without a write.
        processor.pads[3].loaded = true;

        juce::File failed;
        {
            ScopedFileSizeLimit fullDisk (40); // the whole file goes out in its one final flush
            failed = processor.exportPatternMidi();
        }
        EXPECT_EQ (failed, juce::File());
        // Key and file have to stay a pair. A new key stored next to the old file would make the
        // following export return the wrong notes.
        EXPECT_EQ (processor.midiExportKey, key);
        EXPECT_EQ (processor.midiExportFile, earlier);
        EXPECT_EQ (home.filesIn ("MIDI"), juce::Array<juce::File> { earlier });
    }
}
