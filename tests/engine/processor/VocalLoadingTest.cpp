/*
 * Follows a vocal from a file on disk to its analysis. loadVocal reads the file, clears what came
 * from the earlier vocal and starts an AnalysisJob on its own thread; the result reaches
 * processor.analysis on the first timerCallback after the job has finished, and that tick also
 * releases the job. The tests wait for the thread and run the tick themselves, so the job can be
 * inspected until they do. The final test runs the job without a processor.
 */
#include "engine/processor/AnalysisJob.h"

#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/SyntheticVocal.h"

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct VocalLoading : ::testing::Test
{
    VocalLoading() { processor.addChangeListener (&changes); }
    // changes is declared after processor and so destroyed before it, which is why the processor
    // must let go of the listener first.
    ~VocalLoading() override { processor.removeChangeListener (&changes); }

    // Change messages are queued, so they are delivered here without a message loop. JUCE merges
    // messages queued by one broadcaster, so several sends before this call count as one.
    int takeChanges()
    {
        processor.dispatchPendingMessages();
        return std::exchange (changes.count, 0);
    }

    bool waitForAnalysis()
    {
        // Waits at most 6000 * 10 ms, one minute; on a timeout the flag is read as false and the
        // caller's assertion fails. analysisJob must not be null.
        for (int i = 0; i < 6000 && ! processor.analysisJob->finished.load(); ++i)
            juce::Thread::sleep (10);
        return processor.analysisJob->finished.load();
    }

    // Lets the analysis finish, then runs the timer tick that hands it over.
    void handOver()
    {
        ASSERT_NE (processor.analysisJob, nullptr);
        ASSERT_TRUE (waitForAnalysis());
        processor.timerCallback();
        ASSERT_EQ (processor.analysisJob, nullptr);
    }

    juce::File syllableFile (const juce::String& name, const std::vector<double>& notes, double sr = 44100.0,
                             double gap = 0.15)
    {
        const auto syllables = syllableTrain (notes, 0.23, gap);
        const auto file = scratch.file (name);
        // Each note takes 0.23 s plus the gap, and 0.6 s is added: six notes with the default gap
        // give 0.6 + 6 * 0.38 = 2.88 s.
        writeAudioFile (file, renderSyllables (syllables, sr, 0.6 + (double) notes.size() * (0.23 + gap)), sr);
        return file;
    }

    juce::String savedPath() const { return processor.parameters.state.getProperty ("vocalPath").toString(); }

    ScratchFolder scratch;
    VarnelProcessor processor;
    ChangeCounter changes;
};

const juce::String errorTail = ": try a wav, aiff, flac or mp3 of at least a second";

std::vector<double> manyNotes (int count)
{
    std::vector<double> notes;
    // Steps of 7 wrapped at 12 give 57, 64, 59, 66, 61 and so on: neighbours differ, and all
    // twelve notes from 57 to 68 occur before one repeats.
    for (int i = 0; i < count; ++i)
        notes.push_back (57 + (i * 7) % 12);
    return notes;
}
}

TEST_F (VocalLoading, NothingLoadedAtFirst)
{
    EXPECT_EQ (processor.getVocalBuffer().getNumChannels(), 1);
    EXPECT_EQ (processor.getVocalBuffer().getNumSamples(), 0);
    EXPECT_EQ (processor.analysisJob, nullptr);
}

TEST_F (VocalLoading, LoadResetsEverythingAndTheTimerHandsTheAnalysisOver)
{
    const auto file = syllableFile ("take 1.wav", { 60, 64, 67, 72, 67, 60 }, 48000.0);
    // Stale values are planted first, because a reset of fields that already hold their defaults
    // would not show.
    processor.pads[3].loaded = true;
    processor.pads[3].shownNote = 62.0f;
    processor.loop.name = "old loop";
    processor.gate.name = "old gate";
    processor.analysis.keyRoot = 4;
    processor.errorText = "earlier error";
    processor.previewMode = 1;

    ASSERT_TRUE (processor.loadVocal (file));
    EXPECT_EQ (takeChanges(), 1);

    EXPECT_EQ (processor.vocalName, "take 1");
    EXPECT_EQ (savedPath(), file.getFullPathName());
    EXPECT_TRUE (processor.errorText.isEmpty());
    EXPECT_EQ (processor.vocalRate, 48000.0);
    EXPECT_EQ (processor.getVocalBuffer().getNumChannels(), 1);
    EXPECT_EQ (processor.vocalOverview.size(), 600u);
    EXPECT_EQ (processor.previewMode.load(), -1);

    // Until the hand-over nothing derived from a vocal exists.
    for (const auto& pad : processor.pads)
    {
        EXPECT_FALSE (pad.loaded);
        EXPECT_EQ (pad.shownNote, -1.0f);
        EXPECT_EQ (pad.buffer, nullptr);
    }
    EXPECT_EQ (processor.loop.buffer, nullptr);
    EXPECT_TRUE (processor.loop.name.isEmpty() && processor.gate.name.isEmpty());
    EXPECT_EQ (processor.analysis.keyRoot, -1);
    EXPECT_EQ (processor.analysis.onsetCount, 0);

    // The load publishes an empty bank at once, at the new file's rate, so no sound of the
    // previous vocal stays in the published one.
    const auto bank = processor.publishedBank;
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->sampleRate, 48000.0);
    for (const auto& chop : bank->chops)
        EXPECT_EQ (chop, nullptr);
    EXPECT_EQ (bank->loop, nullptr);
    EXPECT_EQ (bank->gate, nullptr);

    ASSERT_NE (processor.analysisJob, nullptr);
    EXPECT_EQ (processor.analysisJob->getThreadName(), "Stabwright analysis");
    EXPECT_EQ (processor.analysisJob->vocal, processor.vocal);

    handOver();
    EXPECT_EQ (takeChanges(), 1);
    // Six syllables give six onsets and six chops; the notes are C, E and G, so the key is C major
    // with root 60 % 12 = 0.
    EXPECT_EQ (processor.analysis.onsetCount, 6);
    EXPECT_EQ (processor.analysis.chops.size(), 6u);
    EXPECT_EQ (processor.analysis.keyRoot, 0);
    EXPECT_FALSE (processor.analysis.keyIsMinor);
}

TEST_F (VocalLoading, FailureLeavesEverythingAsItWas)
{
    writeAudioFile (scratch.file ("short.wav"), juce::AudioBuffer<float> (1, 2047), 44100.0);
    EXPECT_FALSE (processor.loadVocal (scratch.file ("short.wav")));
    EXPECT_EQ (processor.errorText, "could not read short.wav" + errorTail);
    EXPECT_EQ (takeChanges(), 1);
    EXPECT_EQ (processor.getVocalBuffer().getNumSamples(), 0);
    EXPECT_FALSE (processor.parameters.state.hasProperty ("vocalPath"));
    EXPECT_EQ (processor.analysisJob, nullptr);

    const auto good = syllableFile ("good.wav", { 62, 66, 69 });
    ASSERT_TRUE (processor.loadVocal (good));
    handOver();
    const auto vocal = processor.vocal;
    const auto analysis = processor.analysis;
    takeChanges();

    for (const auto* name : { "short.wav", "missing.flac", "take.m4a" })
    {
        EXPECT_FALSE (processor.loadVocal (scratch.file (name)));
        EXPECT_EQ (processor.errorText, "could not read " + juce::String (name) + errorTail);
        EXPECT_EQ (takeChanges(), 1);
        EXPECT_EQ (processor.vocal, vocal);
        EXPECT_EQ (processor.vocalName, "good");
        EXPECT_EQ (savedPath(), good.getFullPathName());
        EXPECT_EQ (processor.analysis.onsetCount, analysis.onsetCount);
        EXPECT_EQ (processor.analysis.chops.size(), analysis.chops.size());
        EXPECT_EQ (processor.analysisJob, nullptr);
    }
}

TEST_F (VocalLoading, SecondLoadDuringAnalysisReplacesTheFirst)
{
    ASSERT_TRUE (processor.loadVocal (syllableFile ("long.wav", manyNotes (150))));
    const auto* firstJob = processor.analysisJob.get();
    ASSERT_NE (firstJob, nullptr);

    ASSERT_TRUE (processor.loadVocal (syllableFile ("short take.wav", { 64, 67, 71, 64 })));
    EXPECT_EQ (processor.vocalName, "short take");
    handOver();
    EXPECT_EQ (processor.analysis.onsetCount, 4);
}

TEST_F (VocalLoading, FailedLoadDuringAnalysisLetsItFinish)
{
    ASSERT_TRUE (processor.loadVocal (syllableFile ("long.wav", manyNotes (120))));
    const auto* job = processor.analysisJob.get();
    const auto vocal = processor.vocal;

    EXPECT_FALSE (processor.loadVocal (scratch.file ("nothing here.wav")));
    // The same job pointer shows that the failed read was given up without replacing the running
    // analysis.
    EXPECT_EQ (processor.analysisJob.get(), job);
    EXPECT_EQ (processor.vocal, vocal);

    handOver();
    EXPECT_EQ (processor.analysis.onsetCount, 120);
    // All 120 onsets are counted, while the chops stop at 16.
    EXPECT_EQ (processor.analysis.chops.size(), 16u);
    EXPECT_EQ (processor.errorText, "could not read nothing here.wav" + errorTail);
}

TEST_F (VocalLoading, InvertedStereoLoadsAsSilenceWithoutChopsOrKey)
{
    auto stereo = renderSyllables (syllableTrain ({ 60, 64, 67 }, 0.23, 0.15), 44100.0, 1.6, 2);
    // The second channel becomes the negative of the first, so a mono mix gives x + -x = 0. The
    // load still succeeds, as silence is not a read failure.
    stereo.applyGain (1, 0, stereo.getNumSamples(), -1.0f);
    writeAudioFile (scratch.file ("inverted.wav"), stereo, 44100.0, 32);

    ASSERT_TRUE (processor.loadVocal (scratch.file ("inverted.wav")));
    handOver();
    EXPECT_TRUE (processor.analysis.chops.empty());
    EXPECT_EQ (processor.analysis.keyRoot, -1);
    EXPECT_EQ (processor.analysis.onsetCount, 0);
    EXPECT_EQ (processor.analysis.peak, 0.0f);
}

TEST (AnalysisJob, SignalledJobFinishesWithoutResult)
{
    // 400 notes make 0.6 + 400 * 0.38 = 152.6 s of audio, enough work for the signal below to
    // arrive before the analysis is complete.
    const auto notes = manyNotes (400);
    const SharedBuffer vocal = std::make_shared<const juce::AudioBuffer<float>> (
        renderSyllables (syllableTrain (notes, 0.23, 0.15), 44100.0, 0.6 + 400 * 0.38));

    WorkerPool workers (2);
    VarnelProcessor::AnalysisJob job (vocal, 44100.0, workers);
    EXPECT_EQ (job.getThreadName(), "Stabwright analysis");
    ASSERT_TRUE (job.startThread());
    // Has to follow startThread, which clears the exit flag; signalled earlier, the job would run
    // to its end.
    job.signalThreadShouldExit();
    ASSERT_TRUE (job.waitForThreadToExit (10000));

    EXPECT_TRUE (job.finished.load());
    EXPECT_FALSE (job.done.load());
    EXPECT_TRUE (job.result.chops.empty());
    EXPECT_EQ (job.result.onsetCount, 0);

    // The same vocal without a signal yields 400 onsets, so the empty result above comes from the
    // signal and not from the material.
    VarnelProcessor::AnalysisJob complete (vocal, 44100.0, workers);
    complete.run(); // on this thread: nothing asks it to exit
    EXPECT_TRUE (complete.finished.load());
    EXPECT_TRUE (complete.done.load());
    EXPECT_EQ (complete.result.onsetCount, 400);
}
