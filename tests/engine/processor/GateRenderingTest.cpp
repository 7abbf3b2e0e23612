/*
 * Checks how gate steps are stored and how rebuildGate turns the chosen source into a gate buffer
 * on the published Bank. Setting steps or applying a preset writes a bit mask to the parameter
 * state and sets gateDirty. The tests call rebuildGate directly, with a small hand-made vocal and
 * analysis in place of a loaded file.
 */
#include "engine/gate/Gate.h"
#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Takes the value in the parameter's own units; the host call expects it scaled to 0 to 1.
void setParameter (VarnelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A processor with a 3 s mono vocal at 44.1 kHz and one chosen chop of the given length.
void loadFixture (VarnelProcessor& processor, int chopSamples)
{
    // The tone advances 0.06 radians per sample, about 421 Hz at this rate.
    auto vocal = std::make_shared<juce::AudioBuffer<float>> (1, 3 * 44100);
    for (int i = 0; i < vocal->getNumSamples(); ++i)
        vocal->setSample (0, i, 0.5f * std::sin ((float) i * 0.06f));
    processor.vocal = vocal;
    processor.vocalRate = 44100.0;

    ChopInfo chop;
    chop.start = 10000;
    chop.end = 10000 + chopSamples;
    chop.pitchClarity = 0.8f;
    processor.analysis.chops = { chop };
    processor.analysis.candidates = { chop };
}
} // namespace

TEST (GateSteps, SetStepsAndPresetsWriteTheMaskAndMarkTheGateDirty)
{
    VarnelProcessor processor;
    std::array<bool, 16> steps {};
    steps[0] = steps[15] = true;

    // Cleared first, so a true flag afterwards can only come from the call under test.
    processor.gateDirty = false;
    processor.setGateSteps (steps);
    // Step i is bit i: steps 0 and 15 give 1 + 32768. Preset 3 below has steps 2, 6, 10 and 14, so
    // 4 + 64 + 1024 + 16384 = 17476.
    EXPECT_EQ ((int) processor.parameters.state.getProperty ("gateSteps"), 32769);
    EXPECT_EQ (processor.gateSteps.toArray(), steps);
    EXPECT_TRUE (processor.gateDirty.load());

    processor.gateDirty = false;
    processor.applyGatePreset (3);
    EXPECT_EQ ((int) processor.parameters.state.getProperty ("gateSteps"), 17476);
    EXPECT_TRUE (processor.gateDirty.load());
}

TEST (RebuildGate, NothingToRenderEmptiesThePublishedGate)
{
    // Covers both a missing vocal and a vocal without chops.
    for (bool withVocal : { false, true })
    {
        VarnelProcessor processor;
        if (withVocal)
        {
            loadFixture (processor, 4000);
            processor.analysis.chops.clear();
        }
        // Old contents are planted so that the checks show them being cleared.
        processor.gate.buffer = std::make_shared<const juce::AudioBuffer<float>> (2, 10);
        processor.gate.name = "OLD";
        const auto before = processor.publishedBank;

        processor.rebuildGate();
        EXPECT_EQ (processor.gate.buffer, nullptr);
        EXPECT_TRUE (processor.gate.name.isEmpty());
        EXPECT_TRUE (processor.gate.overview.empty());
        ASSERT_NE (processor.publishedBank, before) << withVocal;
        EXPECT_EQ (processor.publishedBank->gate, nullptr);
    }
}

TEST (RebuildGate, EachSourceGivesTwoBarsWithItsCaption)
{
    struct Case { int source; int chopSamples; const char* caption; bool silent; };
    const Case cases[] = {
        { 0, 2000, "VOCAL HOLD", true }, // a best chop under 50 ms gives no source
        { 1, 2000, "SYNTH STAB", false },
        { 2, 2000, "WHOLE VOCAL", false },
    };

    // A chop of 2000 samples lasts about 45 ms, too short for the vocal hold, yet that case must
    // still give a full-length buffer with its caption. The other two sources sound with the same
    // chop.
    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        loadFixture (processor, c.chopSamples);
        setParameter (processor, ParamIDs::gateSrc, (float) c.source);
        processor.setGateSteps (gatePreset (2));

        processor.rebuildGate();
        ASSERT_NE (processor.gate.buffer, nullptr) << c.caption;
        const auto& buffer = *processor.gate.buffer;
        EXPECT_EQ (processor.gate.name, c.caption);
        EXPECT_EQ (buffer.getNumChannels(), 2);
        // 8 beats of 60 / 135 s are about 3.556 s, which is 156800 samples at 44100 Hz.
        EXPECT_EQ (buffer.getNumSamples(), 156800) << c.caption; // 8 beats at 135 BPM
        EXPECT_EQ (processor.gate.overview.size(), 400u);
        EXPECT_EQ (processor.publishedBank->gate, processor.gate.buffer);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f, c.silent) << c.caption;
    }
}
