/*
 * Runs the chop, loop, gate and pattern exports of a processor and checks the files they leave on
 * disk: names, audio format, reuse, failures and name clashes. The tests create a ScopedExportHome
 * before the processor and look for the results through it. Buffers and pads are set directly on
 * the processor, so no rendering takes place. An export answers with the written file, with the
 * earlier file while that is still valid, or with an empty juce::File when there is nothing to
 * export or the write fails.
 */
#include "tests/engine/ExportTestHome.h"

#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <regex>
#include <unistd.h>

namespace
{
// Two calls give two buffer objects even when the samples are equal, which the reuse test relies
// on. The seed shifts the phase, so another seed gives other samples. With 0 samples the result is
// an empty buffer, not a null pointer.
SharedBuffer makeBuffer (int samples, float seed = 0.0f)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        buffer->setSample (0, i, 0.9f * std::sin (0.01f * (float) i + seed));
        // The right channel runs from -0.75 to 0.25 and the left from -0.9 to 0.9, so swapped
        // channels or a flipped sign would show when the file is read back.
        buffer->setSample (1, i, 0.5f * std::cos (0.003f * (float) i + seed) - 0.25f);
    }
    return buffer;
}

// Takes the value in the parameter's own units, such as 135 for the tempo, and converts it because
// setValueNotifyingHost expects 0 to 1. The id must exist: the pointer is used unchecked.
void setParameter (VarnelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Puts a pad into the state an export accepts. The buffer alone is not enough: without the loaded
// flag the pad counts as empty. Pads count from 0 here but from 1 in file names, so pad 2 becomes
// "chop 03".
void loadPad (VarnelProcessor& processor, int pad, float shownNote, SharedBuffer buffer)
{
    processor.pads[pad].buffer = std::move (buffer);
    processor.pads[pad].shownNote = shownNote;
    processor.pads[pad].loaded = true;
}

// Fixes the names and the rate that the expected file names and the WAV check are written against.
// The loop and gate buffers stay unset, so a test must supply one before it exports either.
struct ExportProcessor : VarnelProcessor
{
    ExportProcessor()
    {
        vocalName = "Lead vocal";
        vocalRate = 48000.0;
        loop.name = "STUTTER x4";
        gate.name = "VOCAL HOLD";
    }
};

// The whole name has to match: base, eight digits, a dash, six digits, four lowercase hex digits
// and the extension. Base and extension go into the pattern unescaped, so callers write the dot as
// "\\." and a base must not contain other regex characters.
bool nameMatches (const juce::File& file, const juce::String& base, const juce::String& extension)
{
    const std::regex pattern (base.toStdString() + R"(_\d{8}-\d{6}_[0-9a-f]{4})" + extension.toStdString());
    return std::regex_match (file.getFileName().toStdString(), pattern);
}
} // namespace

TEST (ExportFiles, NamesFollowTheExportVocalAndTempo)
{
    struct Case
    {
        const char* vocal;
        float bpm;
        // Prepares what the export needs and then runs it, so the loop below can treat chops,
        // loops and gates alike.
        std::function<juce::File (ExportProcessor&)> run;
        const char* folder;
        const char* base;
    };
    const auto chop = [] (int pad, float note)
    {
        // The captures are copies because this inner function runs later, from the table, when
        // chop's own arguments are gone.
        return [pad, note] (ExportProcessor& p) { loadPad (p, pad, note, makeBuffer (100)); return p.exportChopFile (pad); };
    };
    const auto loopExport = [] (ExportProcessor& p) { p.loop.buffer = makeBuffer (100); return p.exportLoopWav(); };
    const auto gateExport = [] (ExportProcessor& p) { p.gate.buffer = makeBuffer (100); return p.exportGateWav(); };

    // Note 60 is shown as C3, and a note of -1 as a dash. In the "take#1" row note 61 is C sharp,
    // so the '#' is lost twice, once from the vocal and once from the note. The two gate rows
    // belong together: rounding halves up would also give 136 for 135.5, but 137 for 136.5.
    const Case cases[] = {
        { "Lead vocal", 135.0f, chop (2, 60.0f), "Chops", "Lead vocal chop 03 C3" },
        { "Lead vocal", 135.0f, chop (2, -1.0f), "Chops", "Lead vocal chop 03 -" },
        { "Lead vocal", 135.0f, chop (15, 69.0f), "Chops", "Lead vocal chop 16 A3" },
        { "take#1", 135.0f, chop (0, 61.0f), "Chops", "take1 chop 01 C3" }, // the legal name drops '#'
        { "Lead vocal", 135.0f, loopExport, "Loops", "Lead vocal STUTTER x4 135bpm" },
        { "Lead vocal", 135.5f, gateExport, "Gates", "Lead vocal GATE VOCAL HOLD 136bpm" },
        { "Lead vocal", 136.5f, gateExport, "Gates", "Lead vocal GATE VOCAL HOLD 136bpm" }, // ties go to even
    };

    for (const auto& c : cases)
    {
        // A new home and processor for each row, so that neither a file nor a remembered export
        // from the row before can satisfy the checks.
        ScopedExportHome home;
        ExportProcessor processor;
        processor.vocalName = c.vocal;
        setParameter (processor, ParamIDs::bpm, c.bpm);

        const auto file = c.run (processor);
        EXPECT_TRUE (file.existsAsFile()) << c.base;
        EXPECT_EQ (file.getParentDirectory(), home.folder (c.folder)) << c.base;
        EXPECT_TRUE (nameMatches (file, c.base, "\\.wav")) << file.getFileName();
    }
}

// A stereo frame takes 6 bytes at 24 bits, so the lengths below give 6, 28,806 and 360,000 bytes
// of audio: the smallest file, one held back until closing, and one written in several pieces.
TEST (ExportFiles, WavReadsBackAsTwentyFourBitStereoAtTheVocalRate)
{
    // 4801 samples fit the stream's buffer, so only the closing writes reach the disk.
    for (int samples : { 1, 4801, 60000 })
    {
        ScopedExportHome home;
        ExportProcessor processor;
        processor.loop.buffer = makeBuffer (samples);

        const auto file = processor.exportLoopWav();
        ASSERT_TRUE (file.existsAsFile()) << samples;

        juce::WavAudioFormat wav;
        // The reader takes over the stream and deletes it. The true argument makes createReaderFor
        // delete it too when the file can't be opened as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        // Stops here on a wrong length, since the sample comparison below would otherwise report a
        // mismatch that only follows from it.
        ASSERT_EQ (reader->lengthInSamples, samples);

        juce::AudioBuffer<float> back (2, samples);
        reader->read (&back, 0, samples, 0, true, true);
        // The tolerance is one 24-bit step, 1 / 2^23 or about 0.00000012, which leaves room for
        // rounding in the conversion but not for a lost bit.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_NEAR (back.getSample (c, i), processor.loop.buffer->getSample (c, i), 1.0f / (1 << 23))
                    << c << " " << i;
    }
}

// Reuse depends on which buffer object was exported and on the file still being there, not on the
// sample values. The same sequence runs for the three audio exports, as each remembers its own
// last file.
TEST (ExportFiles, ReusesTheFileWhileItsBufferIsUnchanged)
{
    struct Case
    {
        const char* folder;
        std::function<void (ExportProcessor&, SharedBuffer)> setBuffer;
        std::function<juce::File (ExportProcessor&)> run;
    };
    const Case cases[] = {
        { "Chops", [] (ExportProcessor& p, SharedBuffer b) { loadPad (p, 5, 62.0f, std::move (b)); },
          [] (ExportProcessor& p) { return p.exportChopFile (5); } },
        { "Loops", [] (ExportProcessor& p, SharedBuffer b) { p.loop.buffer = std::move (b); },
          [] (ExportProcessor& p) { return p.exportLoopWav(); } },
        { "Gates", [] (ExportProcessor& p, SharedBuffer b) { p.gate.buffer = std::move (b); },
          [] (ExportProcessor& p) { return p.exportGateWav(); } },
    };

    for (const auto& c : cases)
    {
        ScopedExportHome home;
        ExportProcessor processor;

        c.setBuffer (processor, makeBuffer (2000));
        const auto first = c.run (processor);
        ASSERT_TRUE (first.existsAsFile()) << c.folder;
        EXPECT_EQ (c.run (processor), first) << c.folder;
        // Equal paths could also come from writing the same file twice under one name; the count
        // shows that no further file was added.
        EXPECT_EQ (home.filesIn (c.folder).size(), 1) << c.folder;

        // Same samples in a new buffer object: a re-render, so a new file; the old one stays.
        c.setBuffer (processor, makeBuffer (2000));
        const auto second = c.run (processor);
        ASSERT_TRUE (second.existsAsFile()) << c.folder;
        EXPECT_NE (second, first);
        EXPECT_TRUE (first.existsAsFile());

        // The buffer is unchanged from here on, so the missing file is the sole reason to write
        // again.
        second.deleteFile();
        const auto third = c.run (processor);
        EXPECT_TRUE (third.existsAsFile()) << c.folder;
        EXPECT_NE (third, second);
        // The first and third files remain, as the second was deleted above.
        EXPECT_EQ (home.filesIn (c.folder).size(), 2) << c.folder;
    }
}

// Covers the ways an export can have no input: pad numbers just outside 0 to 15, a pad without the
// loaded flag, an untouched pad, a loop with no buffer and a gate buffer of zero samples.
TEST (ExportFiles, NothingToExportCreatesNothing)
{
    ScopedExportHome home;
    ExportProcessor processor;
    processor.pads[4].buffer = makeBuffer (100); // rendered but not loaded
    processor.gate.buffer = makeBuffer (0);

    EXPECT_EQ (processor.exportChopFile (-1), juce::File());
    EXPECT_EQ (processor.exportChopFile (16), juce::File());
    EXPECT_EQ (processor.exportChopFile (4), juce::File());
    EXPECT_EQ (processor.exportChopFile (0), juce::File());
    EXPECT_EQ (processor.exportLoopWav(), juce::File());
    EXPECT_EQ (processor.exportGateWav(), juce::File());
    EXPECT_TRUE (processor.exportAllChops().isEmpty());
    // The input has to be checked before any folder is made; creating the folder first would pass
    // the checks above and fail here.
    EXPECT_FALSE (home.documents().exists());
}

TEST (ExportFiles, ExportAllChopsSkipsEmptyPads)
{
    ScopedExportHome home;
    ExportProcessor processor;
    for (int pad : { 0, 1, 4 })
        loadPad (processor, pad, 60.0f + (float) pad, makeBuffer (300, (float) pad));

    // The paths come back in pad order, so pads 0, 1 and 4 give chops 01, 02 and 05. The size is
    // asserted before the loop indexes into the list.
    const auto paths = processor.exportAllChops();
    ASSERT_EQ (paths.size(), 3);
    const char* numbers[] = { " chop 01 ", " chop 02 ", " chop 05 " };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (juce::File (paths[i]).existsAsFile());
        EXPECT_TRUE (paths[i].contains (numbers[i])) << paths[i];
    }
}

TEST (ExportFiles, FailedWritesLeaveNoFileAndKeepTheCache)
{
    struct Case
    {
        const char* name;
        int samples;
        // Makes the next write fail. A returned object keeps the failure in force until it is
        // destroyed; a null pointer means the disk itself was changed and nothing has to be held.
        std::function<std::shared_ptr<void> (const ScopedExportHome&)> breakWriting;
    };
    const auto sizeLimit = [] (rlim_t bytes)
    {
        // A shared_ptr<void> made from a typed one still runs the typed destructor, so the limit
        // ends when the last copy of the pointer goes.
        return [bytes] (const ScopedExportHome&) { return std::shared_ptr<void> (std::make_shared<ScopedFileSizeLimit> (bytes)); };
    };
    // At 6 bytes a frame, 4800 samples need 28,800 bytes against a limit of 10,000, and 60,000
    // samples need 360,000 against 100,000, so both writes are cut short.
    const Case cases[] = {
        { "Stabwright is a file", 2000,
          [] (const ScopedExportHome& home)
          {
              // With a plain file in place of the parent folder, the "Chops" folder can't be
              // created. This also removes the earlier export from disk.
              home.folder ("Chops").getParentDirectory().deleteRecursively();
              home.folder ("Chops").getParentDirectory().replaceWithText ("not a folder");
              return std::shared_ptr<void>();
          } },
        { "read-only folder", 2000,
          [] (const ScopedExportHome& home)
          {
              home.folder ("Chops").setReadOnly (true);
              return std::shared_ptr<void>();
          } },
        // The whole file sits in the stream's buffer: only the final flush is cut short.
        { "disk full at the last flush", 4800, sizeLimit (10000) },
        { "disk full while writing", 60000, sizeLimit (100000) },
    };

    for (const auto& c : cases)
    {
        if (juce::String (c.name) == "read-only folder" && geteuid() == 0)
            continue; // root writes into read-only folders

        ScopedExportHome home;
        ExportProcessor processor;
        loadPad (processor, 0, 60.0f, makeBuffer (c.samples));
        const auto earlier = processor.exportChopFile (0);
        ASSERT_TRUE (earlier.existsAsFile()) << c.name;
        const auto earlierSize = earlier.getSize();

        // A new buffer is needed to force a write; with the old one the export would hand back the
        // earlier file and not touch the disk.
        loadPad (processor, 0, 60.0f, makeBuffer (c.samples, 1.0f));
        juce::File failed;
        {
            // The guard lives for this block, so the checks after it run with normal writing
            // restored.
            const auto guard = c.breakWriting (home);
            failed = processor.exportChopFile (0);
        }
        // No guard undoes the read-only flag, and files can't be removed from a folder without
        // write permission. Where the folder is gone or was not read-only, the call changes
        // nothing.
        home.folder ("Chops").setReadOnly (false);

        EXPECT_EQ (failed, juce::File()) << c.name;
        // The remembered file is compared by path, so this holds even in the first case, where the
        // file itself no longer exists.
        EXPECT_EQ (processor.chopExports[0].file, earlier) << c.name;
        const auto left = home.filesIn ("Chops");
        // At most one rather than exactly one, because the first case deletes the earlier export.
        // Anything else found here would be a partial file from the failed write.
        EXPECT_LE (left.size(), 1) << c.name;
        for (const auto& file : left)
        {
            EXPECT_EQ (file, earlier) << c.name;
            EXPECT_EQ (file.getSize(), earlierSize) << c.name;
        }
    }
}

namespace
{
// The hex digits `createExportFile` draws from a generator with this seed, in order.
juce::StringArray hexDigitsOf (juce::int64 seed, int count)
{
    juce::Random random (seed);
    juce::StringArray digits;
    // nextInt (65536) gives 0 to 65535, which is at most four hex digits. Padding keeps the width
    // fixed: 255 becomes "00ff".
    for (int i = 0; i < count; ++i)
        digits.add (juce::String::toHexString (random.nextInt (65536)).paddedLeft ('0', 4));
    return digits;
}
} // namespace

// Occupies the first four names that a known random seed leads to, with a dangling link, a link to
// a real file, a file and a folder, and expects the export to land on the fifth.
TEST (ExportFiles, TakenNamesAreSkippedAndLinksAtThemNeverFollowed)
{
    ScopedExportHome home;
    ExportProcessor processor;
    const auto outside = home.home.getChildFile ("outside");
    outside.createDirectory();
    const auto existing = outside.getChildFile ("existing.wav");
    existing.replaceWithText ("keep me");
    const auto digits = hexDigitsOf (42, 5);
    const ExportName name { "Lead vocal", " chop 01 C3" };

    // The time stamp in the name may tick between two calls: try again on a new second.
    for (int round = 0; round < 3; ++round)
    {
        // The first call reveals the time stamp in use and takes the first name itself. Its stream
        // is closed and its file deleted so that the name can be given to a link.
        auto probe = processor.createExportFile ("Chops", name, ".wav", juce::Random (42));
        ASSERT_NE (probe.stream, nullptr);
        probe.stream.reset();
        probe.file.deleteFile();
        // Drops the four hex digits and the four characters of ".wav", leaving everything up to
        // the last underscore.
        const auto stem = probe.file.getFileName().dropLastCharacters (8);
        const auto at = [&] (int i) { return home.folder ("Chops").getChildFile (stem + digits[i] + ".wav"); };

        // The link sits at the first name and points to a file that does not exist. Opening it for
        // writing would create "escaped.wav" outside the export folder, which is checked below.
        ASSERT_TRUE (outside.getChildFile ("escaped.wav").createSymbolicLink (at (0), false)); // dangling
        ASSERT_TRUE (existing.createSymbolicLink (at (1), false));
        at (2).replaceWithText ("an earlier export");
        at (3).createDirectory();

        // The same seed draws the same digits again, so this call meets the four occupied names in
        // order.
        auto created = processor.createExportFile ("Chops", name, ".wav", juce::Random (42));
        ASSERT_NE (created.stream, nullptr);
        created.stream->writeText ("new", false, false, nullptr);
        const auto written = created.finish (true);
        // A different stem means the second changed between the calls and the occupied names were
        // not in the way. Such a round proves nothing, so the folder is cleared and the test
        // repeats.
        if (written.file.getFileName().startsWith (stem))
        {
            EXPECT_EQ (written.file, at (4));
            EXPECT_EQ (written.file.loadFileAsString(), "new");
            EXPECT_FALSE (outside.getChildFile ("escaped.wav").exists());
            EXPECT_EQ (existing.loadFileAsString(), "keep me");
            EXPECT_EQ (at (2).loadFileAsString(), "an earlier export");
            return;
        }
        home.folder ("Chops").deleteRecursively();
    }
    FAIL() << "the clock kept ticking over";
}

// A remembered file may be handed out again only while it is the one that was written. The cases
// rule out simpler checks: equal size, equal bytes, or a path that leads to a readable file would
// each miss one of them.
TEST (ExportFiles, AnExportReplacedOnDiskIsWrittenAgain)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> replace;
    };
    const Case cases[] = {
        { "other bytes of the same size",
          [] (const juce::File& f)
          {
              juce::Thread::sleep (20); // past the file system's clock tick, as any later write is
              juce::MemoryBlock bytes;
              f.loadFileAsData (bytes);
              // Flipping bits with XOR changes the byte whatever its value was, while the size
              // stays the same.
              bytes[bytes.getSize() - 1] ^= 0x55;
              f.replaceWithData (bytes.getData(), bytes.getSize());
          } },
        { "the same bytes written later",
          [] (const juce::File& f) { f.setLastModificationTime (f.getLastModificationTime() + juce::RelativeTime::seconds (2)); } },
        { "a link to a copy",
          [] (const juce::File& f)
          {
              // Reading through the link gives the original bytes, so the change shows only if the
              // link itself is noticed.
              const auto copy = f.getSiblingFile ("copy.bin");
              f.copyFileTo (copy);
              f.deleteFile();
              copy.createSymbolicLink (f, false);
          } },
        { "deleted", [] (const juce::File& f) { f.deleteFile(); } },
    };
    const std::function<juce::File (ExportProcessor&)> exports[] = {
        [] (ExportProcessor& p) { return p.exportChopFile (2); },
        [] (ExportProcessor& p) { return p.exportLoopWav(); },
        [] (ExportProcessor& p) { return p.exportPatternMidi(); },
    };

    for (const auto& run : exports)
    {
        for (const auto& c : cases)
        {
            ScopedExportHome home;
            ExportProcessor processor;
            // The loaded pad serves two of the exports: the chop needs its audio, and the pattern
            // needs at least one loaded pad.
            loadPad (processor, 2, 62.0f, makeBuffer (3000));
            processor.loop.buffer = makeBuffer (3000);

            const auto first = run (processor);
            ASSERT_TRUE (first.existsAsFile()) << c.what;
            // Reuse has to work before the replacement, or the different file afterwards would say
            // nothing about detecting it.
            ASSERT_EQ (run (processor), first) << c.what;

            c.replace (first);
            const auto second = run (processor);
            EXPECT_NE (second, first) << c.what << ": " << first.getFileName();
            EXPECT_TRUE (second.existsAsFile()) << c.what;
        }
    }
}

// The finished name may take 255 bytes in UTF-8, so the cut has to count bytes, not characters.
// For " chop 03 D3" the detail takes 11 bytes, stamp and digits 21 and ".wav" 4, which leaves 219
// for the vocal: 219 letters, or 54 four-byte characters with 3 bytes unused.
TEST (ExportFiles, LongVocalNamesAreCutSoTheRestOfTheNameFits)
{
    const struct
    {
        const char* what;
        juce::String vocal;
    } vocals[] = {
        { "300 letters", juce::String::repeatedString ("a", 300) },
        { "120 four-byte characters", juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xa4"), 120) },
        { "200 two-byte characters", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200) },
        { "mixed widths", juce::String::repeatedString (juce::String::fromUTF8 ("ab\xe2\x99\xaa"), 60) },
    };
    const struct
    {
        std::function<juce::File (ExportProcessor&)> run;
        const char* detail;
        const char* extension;
    } exports[] = {
        { [] (ExportProcessor& p) { return p.exportChopFile (2); }, " chop 03 D3", "\\.wav" },
        { [] (ExportProcessor& p) { return p.exportGateWav(); }, " GATE VOCAL HOLD 135bpm", "\\.wav" },
        { [] (ExportProcessor& p) { return p.exportPatternMidi(); }, " STUTTER x4", "\\.mid" },
    };

    for (const auto& vocal : vocals)
    {
        for (const auto& e : exports)
        {
            ScopedExportHome home;
            ExportProcessor processor;
            processor.vocalName = vocal.vocal;
            loadPad (processor, 2, 62.0f, makeBuffer (1000));
            processor.gate.buffer = makeBuffer (1000);

            const auto file = e.run (processor);
            ASSERT_TRUE (file.existsAsFile()) << vocal.what << e.detail;
            const auto name = file.getFileName();
            const auto bytes = (int) name.getNumBytesAsUTF8();
            EXPECT_LE (bytes, 255) << vocal.what << e.detail;
            // A UTF-8 character has at most 4 bytes, so a cut at the last one that fits wastes at
            // most 3 and the name has 252 to 255 bytes.
            EXPECT_GT (bytes, 255 - 4) << vocal.what << e.detail; // cut by at most one character
            // Anchored at the end but searched for, since the front of the name depends on where
            // the vocal was cut.
            const std::regex tail (std::string (e.detail) + R"(_\d{8}-\d{6}_[0-9a-f]{4})" + e.extension + "$");
            EXPECT_TRUE (std::regex_search (name.toStdString(), tail)) << name;
            // What comes before the detail must be a true beginning of the vocal name; a character
            // split in the middle would not match.
            EXPECT_TRUE (vocal.vocal.startsWith (name.upToFirstOccurrenceOf (e.detail, false, false))) << name;
        }
    }
}
