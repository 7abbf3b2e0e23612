/*
 * Checks the way from parameters and analysed chops to filled pads and, in the last test, to
 * played audio. makeRenderSettings combines the parameters with the detected key, and rebuildChops
 * renders the chops with the result, fills the pads and publishes a Bank. Pads are compared with a
 * direct renderChop call, so these tests cover the wiring and not the sound of the render. The
 * last test loads a real file and ticks the timer until the analysis is handed over before it
 * plays a note.
 */
#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/RenderFixtures.h"

#include "engine/common/BufferHelpers.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>

// Key choice 0 is AUTO, 1 is OFF, and from 2 on the root is the choice minus 2, so 5 gives 3 (D#)
// and 13 gives 11 (B). Only AUTO with a detected key swaps the scale for its major or minor
// partner; a root of -1 means no snapping.
TEST (MakeRenderSettings, KeyChoiceAndDetectedMode)
{
    const struct
    {
        int keyChoice, scaleChoice, detectedRoot;
        bool detectedMinor;
        int root, scale;
    } cases[] = {
        { 0, majorPentatonic, 9, true, 9, minorPentatonic }, // AUTO takes the detected mode
        { 0, major, 9, true, 9, naturalMinor },
        { 0, chromatic, 9, true, 9, chromatic },             // chromatic has no mode
        { 0, minorPentatonic, 2, false, 2, majorPentatonic },
        { 0, naturalMinor, 2, false, 2, major },
        { 0, major, -1, true, -1, major },                   // no key detected: nothing snaps
        { 1, major, 9, true, -1, major },                    // OFF
        { 5, majorPentatonic, 9, true, 3, majorPentatonic }, // D#: the chosen scale stays
        { 13, naturalMinor, 0, false, 11, naturalMinor },    // B
    };

    // One processor serves all cases, since each case sets all four inputs again and nothing
    // carries over.
    VarnelProcessor processor;
    for (const auto& c : cases)
    {
        setParameter (processor, ParamIDs::key, (float) c.keyChoice);
        setParameter (processor, ParamIDs::scale, (float) c.scaleChoice);
        processor.analysis.keyRoot = c.detectedRoot;
        processor.analysis.keyIsMinor = c.detectedMinor;

        const auto settings = processor.makeRenderSettings();
        EXPECT_EQ (settings.keyRoot, c.root) << "key " << c.keyChoice << " scale " << c.scaleChoice;
        EXPECT_EQ (settings.scale, c.scale) << "key " << c.keyChoice << " scale " << c.scaleChoice;
    }
}

TEST (MakeRenderSettings, ReadsEveryChainParameter)
{
    VarnelProcessor processor;
    // Reading the defaults first shows that the later values for pitch, length, reverse and pitch
    // mode come from the parameters set below.
    const auto defaults = processor.makeRenderSettings();
    EXPECT_EQ (defaults.pitchSemitones, 5.0f);
    EXPECT_EQ (defaults.lengthMs, 220.0f);
    EXPECT_TRUE (defaults.keepLength);
    EXPECT_FALSE (defaults.reverse);

    setParameter (processor, ParamIDs::pitch, -7.0f);
    setParameter (processor, ParamIDs::length, 300.0f);
    setParameter (processor, ParamIDs::tight, 0.8f);
    setParameter (processor, ParamIDs::hpf, 500.0f);
    setParameter (processor, ParamIDs::drive, 0.0f);
    setParameter (processor, ParamIDs::room, 0.5f);
    setParameter (processor, ParamIDs::reverse, 1.0f);
    // Choice 1 is varispeed, which must come back as keepLength false.
    setParameter (processor, ParamIDs::pitchMode, 1.0f);

    const auto settings = processor.makeRenderSettings();
    EXPECT_EQ (settings.pitchSemitones, -7.0f);
    EXPECT_EQ (settings.lengthMs, 300.0f);
    // Parameters are carried as a 0 to 1 value, so a converted number may return with a small
    // rounding error.
    EXPECT_NEAR (settings.tight, 0.8f, 1.0e-6f);
    EXPECT_NEAR (settings.highPassHz, 500.0f, 1.0e-3f);
    EXPECT_EQ (settings.drive, 0.0f);
    EXPECT_NEAR (settings.room, 0.5f, 1.0e-6f);
    EXPECT_TRUE (settings.reverse);
    EXPECT_FALSE (settings.keepLength);
    EXPECT_EQ (settings.attackMs, 2.0f);
    EXPECT_EQ (settings.releaseMs, 8.0f);
}

namespace
{
// Varispeed renders are exactly repeatable, so pads can be compared with a direct render.
struct ChopsFixture : ::testing::Test
{
    // Differs from the 44100 of a newly constructed processor, so a Bank left at the initial rate
    // would fail the rate check.
    static constexpr double rate = 48000.0;
    VarnelProcessor processor;
    SyntheticVocal vocal = makeSyntheticVocal (5, rate);

    // Runs before each test. The key is set to C, so the notes snap unless a test turns the key
    // off.
    void SetUp() override
    {
        setParameter (processor, ParamIDs::pitchMode, 1.0f);
        setParameter (processor, ParamIDs::key, 2.0f); // C
        setParameter (processor, ParamIDs::scale, (float) minorPentatonic);
        installVocal (processor, vocal, rate);
    }
};
} // namespace

TEST_F (ChopsFixture, RebuildFillsPadsAndPublishesThem)
{
    processor.rebuildChops();
    const auto settings = processor.makeRenderSettings();
    const auto bank = processor.publishedBank;
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->sampleRate, rate);

    // Pitch 5 on 57.2 + k in C minor pentatonic.
    const float shownNotes[] = { 63.0f, 63.0f, 65.0f, -1.0f, 67.0f };
    // The shifted notes are 62.2, 63.2, 64.2 and 66.2. The nearest scale notes among 60, 63, 65,
    // 67 and 70 are 63, 63, 65 and 67. Chop 3 is unpitched and shows -1.
    for (int i = 0; i < 5; ++i)
    {
        const auto& pad = processor.pads[i];
        ASSERT_NE (pad.buffer, nullptr) << i;
        EXPECT_TRUE (pad.loaded) << i;
        EXPECT_EQ (pad.chop.start, vocal.chops[(size_t) i].start) << i;
        EXPECT_NEAR (pad.shownNote, shownNotes[i], 1.0e-4f) << i;
        EXPECT_TRUE (sameSamples (*pad.buffer, renderChop (*vocal.buffer, rate, vocal.chops[(size_t) i], settings, 0.0f))) << i;
        EXPECT_EQ (pad.overview, makePeakOverview (*pad.buffer, 48)) << i;
        EXPECT_EQ (bank->chops[(size_t) i], pad.buffer) << i;
    }

    // Pads past the last chop must be reset in every field, with a null buffer in the Bank too.
    for (int i = 5; i < 16; ++i)
    {
        const auto& pad = processor.pads[i];
        EXPECT_EQ (pad.buffer, nullptr) << i;
        EXPECT_FALSE (pad.loaded) << i;
        EXPECT_TRUE (pad.overview.empty()) << i;
        EXPECT_EQ (pad.chop.midiNote, -1.0f) << i;
        EXPECT_EQ (pad.chop.end, 0) << i;
        EXPECT_EQ (pad.shownNote, -1.0f) << i;
        EXPECT_EQ (bank->chops[(size_t) i], nullptr) << i;
    }
}

TEST_F (ChopsFixture, KeyOffShowsTheUnsnappedNote)
{
    setParameter (processor, ParamIDs::key, 1.0f);
    processor.rebuildChops();
    // This is 57.2 plus the pitch of 5, left where it falls.
    EXPECT_NEAR (processor.pads[0].shownNote, 62.2f, 1.0e-4f);
    EXPECT_EQ (processor.pads[3].shownNote, -1.0f);
}

TEST_F (ChopsFixture, FewerChopsClearThePadsBeyondThem)
{
    processor.rebuildChops();
    // Pads 2 to 4 were filled by the first rebuild, so the second has to clear them and not just
    // skip them.
    processor.analysis.chops.resize (2);
    processor.rebuildChops();
    EXPECT_TRUE (processor.pads[1].loaded);
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_FALSE (processor.pads[i].loaded) << i;
        EXPECT_EQ (processor.pads[i].buffer, nullptr) << i;
        EXPECT_EQ (processor.publishedBank->chops[(size_t) i], nullptr) << i;
    }
}

TEST_F (ChopsFixture, WithoutAVocalPadsHoldEmptyBuffers)
{
    processor.vocal = nullptr;
    // Holding the old Bank keeps its address in use, so the inequality below proves that a new
    // Bank was published.
    const auto before = processor.publishedBank;
    processor.rebuildChops();
    EXPECT_NE (processor.publishedBank, before);

    // The chops still exist without a vocal, so their pads get a stereo buffer of length zero, not
    // null, and an overview of 48 zeros. Null is for pads that have no chop.
    for (int i = 0; i < 5; ++i)
    {
        const auto& pad = processor.pads[i];
        ASSERT_NE (pad.buffer, nullptr) << i;
        EXPECT_EQ (pad.buffer->getNumChannels(), 2) << i;
        EXPECT_EQ (pad.buffer->getNumSamples(), 0) << i;
        EXPECT_FALSE (pad.loaded) << i;
        EXPECT_EQ (pad.overview, std::vector<float> (48, 0.0f)) << i;
    }
}

TEST_F (ChopsFixture, RenderPadChopAddsTheExtraShift)
{
    const auto settings = processor.makeRenderSettings();
    EXPECT_TRUE (sameSamples (processor.renderPadChop (2, 7.0f),
                              renderChop (*vocal.buffer, rate, vocal.chops[2], settings, 7.0f)));
    // Guards the comparison above: if the extra shift were ignored on both sides, the two renders
    // would still match.
    EXPECT_FALSE (sameSamples (processor.renderPadChop (2, 7.0f), processor.renderPadChop (2, 0.0f)));

    // One index before the first of the five chops and one past the last.
    for (int index : { -1, 5 })
    {
        const auto outside = processor.renderPadChop (index, 0.0f);
        EXPECT_EQ (outside.getNumChannels(), 2) << index;
        EXPECT_EQ (outside.getNumSamples(), 0) << index;
    }

    processor.vocal = nullptr;
    EXPECT_EQ (processor.renderPadChop (0, 0.0f).getNumSamples(), 0);
}

TEST (ChopHandOver, LoadedVocalPlaysPadZeroOnNote60)
{
    const double rate = 44100.0;
    const auto vocal = makeSyntheticVocal (8, rate);
    const ScratchFolder scratch;
    writeAudioFile (scratch.file ("notes.wav"), *vocal.buffer, rate, 24);

    VarnelProcessor processor;
    ASSERT_TRUE (processor.loadVocal (scratch.file ("notes.wav")));

    // Tick until the analysis has been handed over.
    for (int tick = 0; tick < 1500 && processor.analysisJob != nullptr; ++tick)
    {
        juce::Thread::sleep (20);
        processor.timerCallback();
    }
    ASSERT_EQ (processor.analysisJob, nullptr);
    // Each of the eight sung notes becomes a chop on a loaded pad of its own.
    ASSERT_EQ (processor.analysis.chops.size(), 8u);
    EXPECT_EQ (processor.loadedPadCount(), 8);

    const auto bank = processor.publishedBank;
    ASSERT_TRUE (processor.pads[0].loaded);
    EXPECT_EQ (bank->chops[0], processor.pads[0].buffer);
    ASSERT_NE (processor.loop.buffer, nullptr);
    EXPECT_EQ (bank->loop, processor.loop.buffer);
    EXPECT_EQ (bank->sampleRate, rate);

    // Prepared at the Bank's own rate and played at full velocity, the output is expected to equal
    // the chop sample for sample.
    processor.prepareToPlay (rate, 512);
    const auto& chop = *processor.pads[0].buffer;
    // Counts whole blocks only, so the index b * 512 + i never passes the end of the chop.
    const int blocks = std::min (8, chop.getNumSamples() / 512);
    double energy = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> out (2, 512);
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        processor.processBlock (out, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (out.getSample (c, i), chop.getSample (c, b * 512 + i), 1.0e-6f) << "block " << b << ", " << i;
        energy += std::pow (out.getRMSLevel (0, 0, 512), 2.0);
    }
    // Two silent signals would also match, so the blocks must carry some energy. A chop shorter
    // than one block fails here too, since the loop would not run.
    EXPECT_GT (energy, 1.0e-4);
}
