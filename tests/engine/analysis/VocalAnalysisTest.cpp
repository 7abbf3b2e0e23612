/*
 * Runs analyseVocal on synthetic syllables whose notes and timings are known, and on recorded
 * voices when a folder of them is present. Tests call it through analyse, which supplies shared
 * settings, no cancel callback and no worker pool, so a test spells out only what it varies.
 * Results are checked against the syllable list that made the audio, or against another run by
 * expectSameChops. The cancel test also fixes how often, and at which stages, the callback is
 * polled.
 */
#include "engine/analysis/VocalAnalysis.h"

#include "engine/common/NoteNames.h"
#include "tests/engine/SyntheticVocal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
// The recordings test below repeats three of these as its own bounds: at most 16 chops, and
// lengths built from 0.09 s and 0.45 s. Change them together.
const AnalysisSettings jobSettings { 16, 90.0f, 450.0f, 70.0f, -38.0f };

AnalysisResult analyse (const juce::AudioBuffer<float>& buffer, double sr, const CancelCallback& cancel = {},
                        const AnalysisSettings& settings = jobSettings, WorkerPool* workers = nullptr)
{
    return analyseVocal (buffer, sr, settings, cancel, workers);
}

// Floats are compared exactly: a repeated run, or one with a pool, has to give the same values and
// not merely close ones.
void expectSameChops (const std::vector<ChopInfo>& a, const std::vector<ChopInfo>& b)
{
    // Must come first, as the loop indexes b by the size of a. A failure here leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].start, b[i].start) << i;
        EXPECT_EQ (a[i].end, b[i].end) << i;
        EXPECT_EQ (a[i].score, b[i].score) << i;
        EXPECT_EQ (a[i].midiNote, b[i].midiNote) << i;
    }
}

// C, E and G syllables, C the most frequent.
const std::vector<double> cMajorNotes { 60, 64, 67, 72, 67, 60, 64, 60 };
}

TEST (AnalyseVocal, InputTooShortOrSilent)
{
    // One sample short of the 2048 accepted at the end of this test. The 0.5 is there to show that
    // the peak is not even measured.
    juce::AudioBuffer<float> shortBuffer (1, 2047);
    shortBuffer.clear();
    shortBuffer.setSample (0, 100, 0.5f);
    auto result = analyse (shortBuffer, 44100.0);
    EXPECT_EQ (result.peak, 0.0f);
    EXPECT_EQ (result.onsetCount, 0);

    // Long enough, but there is no channel 0 to read.
    juce::AudioBuffer<float> noChannels (0, 4096);
    EXPECT_EQ (analyse (noChannels, 44100.0).peak, 0.0f);

    // Near silence still reports its peak, as a magnitude: the samples are -5e-6 and the result is
    // +5e-6. Everything after the peak stays empty, and the key root stays -1.
    juce::AudioBuffer<float> quiet (1, 44100);
    for (int i = 0; i < quiet.getNumSamples(); ++i)
        quiet.setSample (0, i, i % 100 == 0 ? -5e-6f : 0.0f);
    result = analyse (quiet, 44100.0);
    EXPECT_FLOAT_EQ (result.peak, 5e-6f);
    EXPECT_EQ (result.onsetCount, 0);
    EXPECT_TRUE (result.candidates.empty() && result.chops.empty());
    EXPECT_EQ (result.keyRoot, -1);

    juce::AudioBuffer<float> minimal (1, 2048);
    minimal.clear();
    minimal.setSample (0, 1000, 0.25f);
    EXPECT_FLOAT_EQ (analyse (minimal, 44100.0).peak, 0.25f);
}

TEST (AnalyseVocal, FindsEverySyllableWithItsPitchAndTheKey)
{
    for (const double sr : { 44100.0, 48000.0 })
    {
        // Each syllable lasts 0.23 s with a gap of 0.15 s, so the eight of them take 8 * 0.38 =
        // 3.04 s of the 3.5 s buffer.
        const auto syllables = syllableTrain (cMajorNotes, 0.23, 0.15);
        const auto buffer = renderSyllables (syllables, sr, 3.5);
        const auto result = analyse (buffer, sr);

        EXPECT_EQ (result.onsetCount, (int) syllables.size()) << sr;
        // The loop indexes candidates by syllable, so a wrong count has to stop the test here.
        ASSERT_EQ (result.candidates.size(), syllables.size()) << sr;
        for (size_t i = 0; i < syllables.size(); ++i)
        {
            const auto& chop = result.candidates[i];
            // The onset frame is the first that reaches well into the syllable; the chop
            // starts half a hop before it, moved to a zero crossing.
            const int syllableStart = syllableStartSample (syllables[i], sr);
            const int radius = (int) (0.004 * sr);
            // The earliest start is a 1024-sample frame that only just touches the syllable, less
            // half of the 256-sample hop, less the snap radius: 1024 + 128 + 176 = 1328 samples
            // early at 44.1 kHz.
            EXPECT_GE (chop.start, syllableStart - 1024 - 128 - radius) << i;
            EXPECT_LE (chop.start, syllableStart + radius) << i;
            EXPECT_NEAR (chop.midiNote, cMajorNotes[i], 0.1) << i;
            EXPECT_GT (chop.pitchClarity, 0.9f) << i;
            EXPECT_GE (chop.end - chop.start, (int) (0.09 * sr)) << i;
            // Trimmed within a few hops of the syllable's end.
            EXPECT_LE (chop.end, syllableStart + (int) (0.23 * sr) + 4 * 256 + radius) << i;
        }
        EXPECT_EQ (keyName (result.keyRoot, result.keyIsMinor), "C maj") << sr;
        // Eight candidates are below the limit of 16 chops, so all of them are kept.
        EXPECT_EQ (result.chops.size(), syllables.size()) << sr;
        EXPECT_FALSE (result.cancelled);
    }
}

TEST (AnalyseVocal, MinorNoteSetAndDeterminism)
{
    // A four times, E twice and C once. These notes also belong to C major, so the weight on A has
    // to settle the key.
    const std::vector<double> notes { 57, 60, 64, 57, 69, 64, 57 };
    const auto buffer = renderSyllables (syllableTrain (notes, 0.25, 0.2), 44100.0, 3.6);
    const auto first = analyse (buffer, 44100.0);
    EXPECT_EQ (keyName (first.keyRoot, first.keyIsMinor), "A min");

    const auto second = analyse (buffer, 44100.0);
    expectSameChops (first.chops, second.chops);
    expectSameChops (first.candidates, second.candidates);
}

TEST (AnalyseVocal, ReadsOnlyTheFirstChannel)
{
    const auto mono = renderSyllables (syllableTrain ({ 62, 65, 69 }, 0.2, 0.2), 44100.0, 1.6);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    // Full-scale noise in channel 1 would swamp the voice if it were mixed in. The fixed seed
    // makes a failure repeatable.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < stereo.getNumSamples(); ++i)
        stereo.setSample (1, i, noise (random));

    expectSameChops (analyse (stereo, 44100.0).chops, analyse (mono, 44100.0).chops);
}

TEST (AnalyseVocal, GateDropsQuietSyllablesUnlessOff)
{
    auto syllables = syllableTrain ({ 64, 67 }, 0.25, 1.0);
    // 46 dB below an amplitude of 0.5 is about 0.0025, which the -38 dB gate drops and the -100 dB
    // gate of the second run lets through.
    syllables[1].amplitude = 0.5f * std::pow (10.0f, -46.0f / 20.0f);
    const auto buffer = renderSyllables (syllables, 44100.0, 2.2);

    EXPECT_EQ (analyse (buffer, 44100.0).onsetCount, 1);

    auto gateOff = jobSettings;
    gateOff.gateDb = -100.0f;
    const auto open = analyse (buffer, 44100.0, {}, gateOff);
    EXPECT_EQ (open.onsetCount, 2);
    EXPECT_EQ (open.candidates.size(), 2u);
}

TEST (AnalyseVocal, CancelIsPolledAtItsCheckPointsWithOrWithoutAPool)
{
    // 70 syllables: more than 64 onsets, and more than 4096 frames.
    std::vector<double> notes;
    // Steps of 5 modulo 17 visit the 17 notes from 55 to 71 before repeating, so neighbouring
    // syllables always differ in pitch.
    for (int i = 0; i < 70; ++i)
        notes.push_back (55 + (i * 5) % 17);
    const double sr = 44100.0;
    const auto buffer = renderSyllables (syllableTrain (notes, 0.22, 0.16), sr, 0.3 + 70 * 0.38 + 0.3);
    const auto serial = analyse (buffer, sr);

    WorkerPool threeWorkers (3);
    // The cast gives both list elements one type; a bare nullptr beside a WorkerPool pointer would
    // not deduce.
    for (auto* pool : { (WorkerPool*) nullptr, &threeWorkers })
    {
        const auto withPool = [&] (const CancelCallback& cancel) { return analyse (buffer, sr, cancel, jobSettings, pool); };
        // A plain int, so the count relies on polls never overlapping, even when a pool does the
        // work.
        int calls = 0;
        const auto full = withPool ([&] { ++calls; return false; });
        ASSERT_EQ (full.onsetCount, 70);
        expectSameChops (full.candidates, serial.candidates);
        expectSameChops (full.chops, serial.chops);
        EXPECT_EQ (full.keyRoot, serial.keyRoot);

        // About 27.2 s gives 4682 frames, hence 19 feature checks, 5 novelty checks and 4 peak
        // checks. With the one after the features and the two for segments, that makes 31 calls.
        const int frames = (buffer.getNumSamples() - 1024) / 256 + 1;
        const int featureChecks = (frames + 255) / 256;
        const int noveltyChecks = (frames + 1023) / 1024;
        // Unlike the two counts above, this one rounds down: a started block of 1024 frames adds
        // no poll, and fewer than 1027 frames give none.
        const int peakChecks = (frames - 3) / 1024;
        const int segmentChecks = 2; // onsets 0 and 64
        EXPECT_EQ (calls, featureChecks + 1 + noveltyChecks + peakChecks + segmentChecks);

        const int firstSegmentCheck = featureChecks + 1 + noveltyChecks + peakChecks + 1;
        // The onset count is published only once peak picking is complete, so it is 0 for a cancel
        // in any earlier stage and 70 from the first segment check on.
        const struct { const char* stage; int call; int onsetCount; } cases[] {
            { "first feature check", 1, 0 },
            { "last feature check", featureChecks, 0 },
            { "after the features", featureChecks + 1, 0 },
            { "novelty", featureChecks + 2, 0 },
            { "peak picking", featureChecks + 1 + noveltyChecks + 1, 0 },
            { "first segment", firstSegmentCheck, 70 },
            { "onset 64", firstSegmentCheck + 1, 70 },
        };
        for (const auto& c : cases)
        {
            int count = 0;
            // True on exactly one call. If the analysis ignored it and polled again, the count
            // would pass c.call and the check below would fail.
            const auto result = withPool ([&] { return ++count == c.call; });
            EXPECT_TRUE (result.cancelled) << c.stage;
            EXPECT_EQ (count, c.call) << c.stage; // returns at once, no further polls
            EXPECT_EQ (result.onsetCount, c.onsetCount) << c.stage;
            EXPECT_TRUE (result.chops.empty()) << c.stage;
            EXPECT_EQ (result.keyRoot, -1) << c.stage;
        }

        // Cancelled at onset 64: exactly the first 64 onsets are measured, nothing is scored.
        int count = 0;
        // The poll at onset 64 comes before that onset is measured, so candidates 0 to 63 are
        // already in the result.
        const auto partial = withPool ([&] { return ++count == firstSegmentCheck + 1; });
        ASSERT_EQ (full.candidates.size(), 70u);
        ASSERT_EQ (partial.candidates.size(), 64u);
        for (size_t i = 0; i < partial.candidates.size(); ++i)
            EXPECT_EQ (partial.candidates[i].start, full.candidates[i].start) << i;
    }
}

TEST (AnalyseVocal, RealVoiceRecordings)
{
    // The recordings are optional: without the folder the test is skipped, not failed.
    const juce::File folder (STABWRIGHT_FIXTURES_DIR);
    if (! folder.isDirectory())
        GTEST_SKIP() << "no voice recordings";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << file.getFileName();
        juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        // The two flags ask for the left channel and not the right, as the buffer has only one
        // channel.
        ASSERT_TRUE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false));

        const double sr = reader->sampleRate;
        const auto result = analyse (buffer, sr);
        const auto name = file.getFileName();
        EXPECT_GT (result.onsetCount, 0) << name;
        EXPECT_FALSE (result.chops.empty()) << name;
        EXPECT_LE (result.chops.size(), 16u) << name;

        for (size_t i = 0; i < result.candidates.size(); ++i)
        {
            const auto& chop = result.candidates[i];
            EXPECT_GE (chop.start, 0) << name;
            EXPECT_LE (chop.end, buffer.getNumSamples()) << name;
            // A chop cut short by the end of the file may be down to half the shortest length,
            // 1984 samples at 44.1 kHz.
            EXPECT_GE (chop.end - chop.start, (int) (0.09 * sr) / 2) << name;
            // Snapping may lengthen a chop beyond the maximum by one radius: 19845 + 176 samples
            // at 44.1 kHz.
            EXPECT_LE (chop.end - chop.start, (int) (0.45 * sr) + (int) (0.004 * sr)) << name;
            if (i > 0)
            {
                // Strictly increasing starts also rule out two candidates at the same place.
                EXPECT_GT (chop.start, result.candidates[i - 1].start) << name;
            }
        }

        // Only this recording has a known note to compare with.
        if (name != "soprano-E4.wav")
            continue;
        for (const auto& chop : result.chops)
        {
            if (chop.pitchClarity > 0.8f)
            {
                EXPECT_NEAR (chop.midiNote, 64.0f, 1.0f) << name; // a sung E4, with vibrato
            }
        }
    }
}
