/*
 * Drives a processor by hand and checks the loop it renders. The fixture installs a synthetic
 * vocal and cuts it into chops, then its tests set parameters or edit the chops, call rebuildLoop
 * and read the result from loop and publishedBank. A changed setting is followed by a new rebuild
 * before the loop is read again. The last test needs no audio and asks which patterns move pitch.
 */
#include "tests/engine/RenderFixtures.h"

#include "engine/common/BufferHelpers.h"
#include "engine/processor/ParamIDs.h"

#include <gtest/gtest.h>

namespace
{
struct LoopFixture : ::testing::Test
{
    static constexpr double rate = 44100.0;
    VarnelProcessor processor;

    void SetUp() override
    {
        setParameter (processor, ParamIDs::pitchMode, 1.0f); // varispeed keeps the test quick
        installVocal (processor, makeSyntheticVocal (6, rate), rate);
        processor.rebuildChops();
    }
};
} // namespace

TEST_F (LoopFixture, RebuildRendersTheSelectedPatternAtTheEffectiveTempo)
{
    processor.rebuildLoop();
    const auto& loop = processor.loop;
    ASSERT_NE (loop.buffer, nullptr);
    EXPECT_EQ (loop.name, "STUTTER x4");
    EXPECT_EQ (loop.buffer->getNumChannels(), 2);
    EXPECT_EQ (loop.buffer->getNumSamples(), 156800); // two bars at 135 BPM
    // A peak of -1 dB is 10^(-1/20) = 0.891251.
    EXPECT_NEAR (absolutePeak (*loop.buffer), 0.891251f, 1.0e-5f);
    EXPECT_EQ (loop.overview, makePeakOverview (*loop.buffer, 400));
    EXPECT_EQ (processor.publishedBank->loop, loop.buffer);
    EXPECT_EQ (processor.publishedBank->chops[0], processor.pads[0].buffer);

    // A host tempo above 40 BPM wins while "sync" is on.
    setParameter (processor, ParamIDs::pattern, 8.0f);
    // Two bars are 8 beats, so 120 BPM gives 8 * 60 / 120 = 4 s, or 176400 samples.
    processor.hostBpm = 120.0;
    processor.rebuildLoop();
    EXPECT_EQ (processor.loop.name, "STOP & GO");
    EXPECT_EQ (processor.loop.buffer->getNumSamples(), 176400);

    // hostBpm is still 120 here, but with sync off the bpm parameter counts: 8 * 60 / 100 = 4.8 s,
    // or 211680 samples.
    setParameter (processor, ParamIDs::sync, 0.0f);
    setParameter (processor, ParamIDs::bpm, 100.0f);
    processor.rebuildLoop();
    EXPECT_EQ (processor.loop.buffer->getNumSamples(), 211680);
}

TEST_F (LoopFixture, PumpDucksTheLoop)
{
    setParameter (processor, ParamIDs::pump, 0.0f);
    processor.rebuildLoop();
    // Keeps the flat render for the comparison, since the next rebuild puts another buffer in
    // loop.buffer.
    const auto flat = processor.loop.buffer;
    setParameter (processor, ParamIDs::pump, 1.0f);
    processor.rebuildLoop();
    const auto pumped = processor.loop.buffer;

    // 30 ms after a hit the pumped loop is far quieter relative to its peak.
    const int probe = 1323;
    EXPECT_LT (std::abs (pumped->getSample (0, probe)), 0.5f * std::abs (flat->getSample (0, probe)));
}

TEST_F (LoopFixture, NoLoadedPadEmptiesTheLoop)
{
    processor.rebuildLoop();
    ASSERT_NE (processor.loop.buffer, nullptr);

    // rebuildChops has to run between clearing the chops and rebuildLoop, so that the pads are
    // empty when the loop is rendered.
    processor.analysis.chops.clear();
    processor.rebuildChops();
    processor.rebuildLoop();
    EXPECT_EQ (processor.loop.buffer, nullptr);
    EXPECT_TRUE (processor.loop.overview.empty());
    EXPECT_TRUE (processor.loop.name.isEmpty());
    EXPECT_EQ (processor.publishedBank->loop, nullptr);
}

TEST (PatternHasPitchMoves, FollowsTheSelectedPattern)
{
    VarnelProcessor processor;
    // True at 3, 4, 5 and 8: FOURTH UP, FIFTH UP, PENTA WALK and STOP & GO.
    const bool expected[] = { false, false, false, true, true, true, false, false, true };
    for (int index = 0; index < 9; ++index)
    {
        setParameter (processor, ParamIDs::pattern, (float) index);
        EXPECT_EQ (processor.patternHasPitchMoves(), expected[index]) << index;
    }
}
