/*
 * Checks a VarnelProcessor without a host by setting its members, calling timerCallback by hand
 * and reading what changed. Render requests travel as the flags chopsDirty, loopDirty and
 * gateDirty, which a tick turns into published banks, so the timer tests count banks and look at
 * the flags left over. One fixture holds an unstarted analysis job, which keeps a tick from
 * rendering; the other has a vocal and no job. Both clear the flags after setup, since leftovers
 * would count as requests. The last test destroys a processor while its timer, a reload and an
 * analysis are live.
 */
#include "engine/processor/AnalysisJob.h"
#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/ProcessorTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

TEST (VarnelProcessorAnswers, FixedAnswersAndBuses)
{
    VarnelProcessor processor;

    EXPECT_EQ (processor.getName(), "Stabwright");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.5);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    const auto* output = processor.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

// The first output bus decides: it has to be exactly stereo, whatever inputs or further outputs
// the table adds. A disabled bus has zero channels and is refused, and a layout without outputs
// must give false although there is no first bus to look at.
TEST (VarnelProcessorAnswers, AcceptsExactlyLayoutsWithAStereoMainOutput)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        std::vector<Set> inputs, outputs;
        bool supported;
    };
    const Case cases[] = {
        { "stereo out", {}, { Set::stereo() }, true },
        { "stereo out, mono in", { Set::mono() }, { Set::stereo() }, true },
        { "stereo out, stereo in", { Set::stereo() }, { Set::stereo() }, true },
        { "stereo main out, mono second out", {}, { Set::stereo(), Set::mono() }, true },
        { "mono out", {}, { Set::mono() }, false },
        { "5.1 out", {}, { Set::create5point1() }, false },
        { "disabled out", {}, { Set::disabled() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
    };

    VarnelProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray (c.inputs.data(), (int) c.inputs.size());
        layout.outputBuses.addArray (c.outputs.data(), (int) c.outputs.size());
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.what;
    }
}

TEST (VarnelProcessorTempo, EffectiveBpmFollowsTheHostOnlyAboveFortyWithSyncOn)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        bool sync;
        double host;
        double expected;
    };
    // The limit itself is excluded: a host at 40.0 gives the parameter's 150, one at 40.01 is
    // followed. NaN compares false with everything, so a check of the form host > 40 falls back to
    // 150, while falling back on host <= 40 would let NaN through as a tempo.
    const Case cases[] = {
        { true, 40.0, 150.0 },  { true, 40.01, 40.01 }, { true, 128.0, 128.0 }, { true, 0.0, 150.0 },
        { true, nan, 150.0 },   { true, -90.0, 150.0 }, { false, 128.0, 150.0 }, { false, 0.0, 150.0 },
    };

    VarnelProcessor processor;
    setPlainValue (processor, ParamIDs::bpm, 150.0f);
    for (const auto& c : cases)
    {
        setPlainValue (processor, ParamIDs::sync, c.sync ? 1.0f : 0.0f);
        processor.hostBpm = c.host;
        EXPECT_DOUBLE_EQ (processor.effectiveBpm(), c.expected) << "sync " << c.sync << ", host " << c.host;
    }
}

namespace
{
// A processor whose vocal is loaded and whose analysis has not finished yet: the timer
// stops after the tempo watch, so the dirty flags it sets stay visible.
struct AnalysingProcessor
{
    AnalysingProcessor()
    {
        giveShortVocal (processor);
        // The job is built but not started: finished stays false until a test sets it, and no
        // thread writes the result while a test does.
        processor.analysisJob = std::make_unique<VarnelProcessor::AnalysisJob> (processor.vocal, 44100.0, processor.workers);
        clearDirtyFlags (processor);
    }

    VarnelProcessor processor;
};
} // namespace

TEST (VarnelProcessorTempo, TempoWatchMarksLoopAndGateOnChangesAboveAHundredthOfABpm)
{
    struct Case
    {
        const char* what;
        bool vocalLoaded;
        double lastBpm, host;
        double expectedLastBpm;
        bool expectDirty;
    };
    // The tempo is compared with the last one acted on, not the last one seen. A host at 120.005
    // leaves lastBpm at 120.0, so slow drift adds up until it passes the limit; 120.02 moves
    // lastBpm and marks loop and gate. Without a vocal lastBpm still follows, but nothing is
    // marked. A host of 0.0 is not above forty, so the bpm parameter counts, here 135.
    const Case cases[] = {
        { "step of 0.005", true, 120.0, 120.005, 120.0, false },
        { "step of 0.02", true, 120.0, 120.02, 120.02, true },
        { "step down of 0.02", true, 120.0, 119.98, 119.98, true },
        { "step of 0.02 without a vocal", false, 120.0, 120.02, 120.02, false },
        { "first tick falls back to bpm", false, 0.0, 0.0, 135.0, false },
        { "first tick with a vocal", true, 0.0, 0.0, 135.0, true },
    };

    for (const auto& c : cases)
    {
        AnalysingProcessor fixture;
        auto& processor = fixture.processor;
        if (! c.vocalLoaded)
            processor.vocal = nullptr;
        processor.lastBpm = c.lastBpm;
        processor.hostBpm = c.host;

        processor.timerCallback();

        EXPECT_DOUBLE_EQ (processor.lastBpm, c.expectedLastBpm) << c.what;
        EXPECT_EQ (processor.loopDirty.load(), c.expectDirty) << c.what;
        EXPECT_EQ (processor.gateDirty.load(), c.expectDirty) << c.what;
        EXPECT_FALSE (processor.chopsDirty.load()) << c.what;
    }
}

TEST (VarnelProcessorTempo, AnEmptyVocalDoesNotCountAsLoaded)
{
    AnalysingProcessor fixture;
    auto& processor = fixture.processor;
    processor.vocal = std::make_shared<const juce::AudioBuffer<float>> (1, 0);
    // With the job gone nothing holds the tick back: if the pointer alone counted as a vocal, the
    // tempo step to 120 would mark loop and gate and the same tick could render them.
    processor.analysisJob.reset();
    processor.hostBpm = 120.0;

    EXPECT_EQ (banksPublishedDuring (processor, [&] { processor.timerCallback(); }), 0);
    EXPECT_DOUBLE_EQ (processor.lastBpm, 120.0);
    EXPECT_FALSE (processor.loopDirty.load());
}

namespace
{
// A processor with a vocal, no analysis running, a settled tempo and no requests.
struct ReadyProcessor
{
    ReadyProcessor()
    {
        giveShortVocal (processor);
        // The tempo watch compares with lastBpm, so it is levelled first; otherwise the first tick
        // could raise loop and gate by itself and add banks to the count.
        processor.lastBpm = processor.effectiveBpm();
        clearDirtyFlags (processor);
        changes.takeChange();
    }

    int tick()
    {
        return banksPublishedDuring (processor, [this] { processor.timerCallback(); });
    }

    VarnelProcessor processor;
    ChangeCounter changes { processor };
};
} // namespace

// A tick serves either a chops request or the loop and gate requests, not both kinds. For chops
// and loop, the first tick publishes 3 banks and leaves loopDirty set, the second publishes 1, the
// third none.
TEST (VarnelProcessorTimer, RequestsOfOneIntervalAreTakenByPriority)
{
    struct Case
    {
        const char* what;
        bool chops, loop, gate;
        int firstTickBanks;
        bool loopLeft, gateLeft;
        int secondTickBanks;
    };
    // A chops request renders chops, loop and gate and leaves the loop and gate
    // requests for the next tick.
    const Case cases[] = {
        { "nothing", false, false, false, 0, false, false, 0 },
        { "chops", true, false, false, 3, false, false, 0 },
        { "chops and loop", true, true, false, 3, true, false, 1 },
        { "chops, loop and gate", true, true, true, 3, true, true, 2 },
        { "loop", false, true, false, 1, false, false, 0 },
        { "gate", false, false, true, 1, false, false, 0 },
        { "loop and gate", false, true, true, 2, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        ReadyProcessor ready;
        auto& processor = ready.processor;
        processor.chopsDirty = c.chops;
        processor.loopDirty = c.loop;
        processor.gateDirty = c.gate;

        EXPECT_EQ (ready.tick(), c.firstTickBanks) << c.what;
        EXPECT_EQ (ready.changes.takeChange(), c.firstTickBanks > 0) << c.what;
        EXPECT_FALSE (processor.chopsDirty.load()) << c.what;
        EXPECT_EQ (processor.loopDirty.load(), c.loopLeft) << c.what;
        EXPECT_EQ (processor.gateDirty.load(), c.gateLeft) << c.what;

        EXPECT_EQ (ready.tick(), c.secondTickBanks) << c.what;
        EXPECT_EQ (ready.changes.takeChange(), c.secondTickBanks > 0) << c.what;
        EXPECT_EQ (ready.tick(), 0) << c.what;
    }
}

TEST (VarnelProcessorTimer, RequestsWaitForAVocal)
{
    ReadyProcessor ready;
    auto& processor = ready.processor;
    processor.vocal = nullptr;
    processor.chopsDirty = true;
    processor.gateDirty = true;

    EXPECT_EQ (ready.tick(), 0);
    EXPECT_FALSE (ready.changes.takeChange());
    EXPECT_TRUE (processor.chopsDirty.load());
    EXPECT_TRUE (processor.gateDirty.load());

    giveShortVocal (processor);
    // No flag is raised again here: the 3 banks answer the chops request kept from before, and the
    // gate request waits for a tick after it.
    EXPECT_EQ (ready.tick(), 3);
    EXPECT_TRUE (processor.gateDirty.load());
}

TEST (VarnelProcessorTimer, ChangesDuringAnalysisRenderAtTheHandOverAndAgainByTheirFlags)
{
    AnalysingProcessor fixture;
    auto& processor = fixture.processor;
    ChangeCounter changes (processor);
    processor.lastBpm = processor.effectiveBpm();

    setPlainValue (processor, ParamIDs::bpm, 150.0f);
    const auto tick = [&] { return banksPublishedDuring (processor, [&] { processor.timerCallback(); }); };

    EXPECT_EQ (tick(), 0);
    EXPECT_FALSE (changes.takeChange());
    EXPECT_TRUE (processor.loopDirty.load());
    EXPECT_TRUE (processor.gateDirty.load());

    // The test stands in for the worker thread and fills the result before it sets the flags.
    // finished tells the timer that the thread is through, done that the result is whole.
    auto& job = *processor.analysisJob;
    job.result.onsetCount = 7;
    job.result.keyRoot = 9;
    job.result.keyIsMinor = false;
    job.done = true;
    job.finished = true;

    // Hand-over: chops, loop and gate; then the loop and gate requests once more.
    EXPECT_EQ (tick(), 5);
    EXPECT_TRUE (changes.takeChange());
    // The tick has released the job, so the reference above is no longer valid from here on and
    // the results are read from processor.analysis.
    EXPECT_EQ (processor.analysisJob, nullptr);
    EXPECT_EQ (processor.analysis.onsetCount, 7);
    EXPECT_EQ (processor.analysis.keyRoot, 9);
    EXPECT_FALSE (processor.analysis.keyIsMinor);
    EXPECT_FALSE (processor.loopDirty.load());
    EXPECT_FALSE (processor.gateDirty.load());
    EXPECT_EQ (tick(), 0);
}

TEST (VarnelProcessorTimer, ACancelledAnalysisIsDroppedButStillNotifies)
{
    AnalysingProcessor fixture;
    auto& processor = fixture.processor;
    ChangeCounter changes (processor);
    processor.lastBpm = processor.effectiveBpm();

    auto& job = *processor.analysisJob;
    job.result.onsetCount = 7;
    job.result.keyRoot = 9;
    // done stays false, which is how a job that was told to stop looks. Its 7 onsets and root 9
    // must not reach processor.analysis, which keeps 0 and -1, yet listeners still get a change
    // message.
    job.finished = true;

    EXPECT_EQ (banksPublishedDuring (processor, [&] { processor.timerCallback(); }), 0);
    EXPECT_TRUE (changes.takeChange());
    EXPECT_EQ (processor.analysisJob, nullptr);
    EXPECT_EQ (processor.analysis.onsetCount, 0);
    EXPECT_EQ (processor.analysis.keyRoot, -1);
    for (const auto& pad : processor.pads)
        EXPECT_FALSE (pad.loaded);
}

TEST (VarnelProcessorTimer, RebuildAllRendersEverythingAndNotifiesOnce)
{
    ReadyProcessor ready;
    auto& processor = ready.processor;

    // rebuildAll renders in the call itself, with no flag raised and no tick. It publishes 3
    // banks, as many as a chops request on the timer.
    EXPECT_EQ (banksPublishedDuring (processor, [&] { processor.rebuildAll(); }), 3);
    EXPECT_TRUE (ready.changes.takeChange());
}

namespace
{
// What of a processor could still run once its members start to go.
struct Teardown
{
    // Each default is the opposite of what the test expects, so a probe that did not run cannot
    // pass for a proper teardown.
    bool seen = false, timerRunning = true, reloadPending = true, analysisExists = true;
};

// Held only by the processor's keep-alive list, so it is destroyed with the
// processor's members: after the destructor's body has run, while the timer and
// async-update bases and the analysis job member are still there.
struct TeardownProbe
{
    TeardownProbe (VarnelProcessor& p, Teardown& t) : processor (p), teardown (t) {}
    ~TeardownProbe()
    {
        // Anything read here has to be destroyed after the keep-alive list, which means a base
        // class or a member declared before that list.
        teardown = { true, processor.isTimerRunning(), processor.isUpdatePending(), processor.analysisJob != nullptr };
    }

    VarnelProcessor& processor;
    Teardown& teardown;
};
} // namespace

// Deleting a processor with a running analysis and a restored vocal still waiting
// to load: the timer, the reload and the analysis are stopped before any member is
// destroyed, and deleting returns once the analysis has let go of the vocal.
TEST (VarnelProcessorLifetime, DestructionStopsTheTimerTheReloadAndTheAnalysisFirst)
{
    ScratchFolder scratch;
    // Twenty seconds, 882000 samples, keep the analysis busy while the test goes on. The fixed
    // seed repeats the same noise in each run, scaled to between -0.3 and 0.3.
    juce::AudioBuffer<float> noise (1, 44100 * 20);
    juce::Random random (5);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, (random.nextFloat() - 0.5f) * 0.6f);
    writeAudioFile (scratch.file ("long.wav"), noise, 44100.0);

    Teardown teardown;
    // A weak pointer watches the buffer without owning a share, which would keep it alive and
    // spoil the last check.
    std::weak_ptr<const juce::AudioBuffer<float>> vocal;
    {
        VarnelProcessor processor;
        ASSERT_TRUE (processor.loadVocal (scratch.file ("long.wav"))) << processor.errorText;
        ASSERT_TRUE (processor.analysisJob->isThreadRunning());
        juce::MemoryBlock state;
        processor.getStateInformation (state); // it names the loaded vocal
        // The load of the restored vocal is put off to an async update. No message loop runs in
        // this block, so it is still pending when the processor goes.
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (processor.isUpdatePending());
        ASSERT_TRUE (processor.isTimerRunning());
        vocal = processor.vocal;
        processor.keepAliveAdd (std::make_shared<const TeardownProbe> (processor, teardown));
    }
    ASSERT_TRUE (teardown.seen);
    EXPECT_FALSE (teardown.timerRunning);
    EXPECT_FALSE (teardown.reloadPending);
    EXPECT_FALSE (teardown.analysisExists);
    // Expired means that no share of the buffer is left, the analysis job's included.
    EXPECT_TRUE (vocal.expired());
}
