#include "tests/engine/RenderFixtures.h"

#include "engine/gate/Gate.h"
#include "engine/gate/GateSources.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

// The loop as the steps would render it one by one, each through the whole chain.
juce::AudioBuffer<float> loopRenderedStepByStep (const VarnelProcessor& processor, const Pattern& pattern)
{
    const auto settings = processor.makeRenderSettings();
    const auto& chops = processor.analysis.chops;
    const auto bpm = processor.effectiveBpm();
    auto loop = renderPattern (pattern, bpm, rate, processor.loadedPadCount(), [&] (int chop, float semitones)
                               { return renderChop (*processor.vocal, rate, chops[(size_t) chop], settings, semitones); });
    applyPump (loop, bpm, rate, processor.parameters.getRawParameterValue (ParamIDs::pump)->load(), 180.0f);
    normaliseToDecibels (loop, -1.0f);
    return loop;
}

juce::AudioBuffer<float> vocalHoldGateOnItsOwn (const VarnelProcessor& processor)
{
    const auto settings = processor.makeRenderSettings();
    const auto bpm = processor.effectiveBpm();
    const auto source = renderVocalHold (*processor.vocal, rate, clearestChop (processor.analysis.chops), 480.0 / bpm,
                                         settings);
    GateSettings gate;
    gate.steps = processor.gateSteps.toArray();
    auto buffer = renderGate (source, bpm, rate, gate);
    applyPump (buffer, bpm, rate, processor.parameters.getRawParameterValue (ParamIDs::pump)->load(), 180.0f);
    normaliseToDecibels (buffer, -1.0f);
    return buffer;
}
} // namespace

TEST (Rebuild, OneTickMatchesEveryStepRenderedOnItsOwn)
{
    // Renders shared between pads and steps, pitch moves that snap onto the same
    // note, chop offsets and the gate beside them, all through the stretch engine;
    // and chops past the vocal's end, whose pads stay empty, so fewer chops play in
    // the loop than the rebuild set out with.
    for (const int chopsPastTheEnd : { 0, 2 })
    {
        VarnelProcessor processor (3);
        processor.stopTimer();
        installVocal (processor, makeSyntheticVocal (4, rate), rate);
        processor.analysis.keyRoot = 9;
        processor.analysis.keyIsMinor = true;
        processor.analysis.chops[1].pitchClarity = 0.9f;
        for (int i = 4 - chopsPastTheEnd; i < 4; ++i)
        {
            processor.analysis.chops[(size_t) i].start = processor.vocal->getNumSamples() + 100;
            processor.analysis.chops[(size_t) i].end = processor.vocal->getNumSamples() + 5000;
        }

        for (const int pattern : { 1, 3, 5, 6, 8 })
        {
            setParameter (processor, ParamIDs::pattern, (float) pattern);
            processor.rebuildAll();
            ASSERT_EQ (processor.loadedPadCount(), 4 - chopsPastTheEnd);

            const auto settings = processor.makeRenderSettings();
            for (size_t i = 0; i < processor.analysis.chops.size(); ++i)
                EXPECT_TRUE (sameSamples (*processor.pads[i].buffer,
                                          renderChop (*processor.vocal, rate, processor.analysis.chops[i], settings, 0.0f)))
                    << pattern << " pad " << i;
            EXPECT_TRUE (sameSamples (*processor.loop.buffer,
                                      loopRenderedStepByStep (processor, processor.patterns[(size_t) pattern])))
                << processor.loop.name << ", " << chopsPastTheEnd << " chops past the end";
            EXPECT_TRUE (sameSamples (*processor.gate.buffer, vocalHoldGateOnItsOwn (processor))) << pattern;
        }
    }
}

TEST (Rebuild, RendersOnTheWorkersFlushDenormalsToZero)
{
    // A vocal far below the smallest normal float: read as zero, it renders silence
    // exactly, where denormal arithmetic would leave tiny values behind.
    auto vocal = makeSyntheticVocal (3, rate);
    auto quiet = std::make_shared<juce::AudioBuffer<float>> (*vocal.buffer);
    quiet->applyGain (1.0e-39f);
    vocal.buffer = quiet;

    for (const int pitchMode : { 0, 1 })
    {
        VarnelProcessor processor (2);
        processor.stopTimer();
        installVocal (processor, vocal, rate);
        setParameter (processor, ParamIDs::pitchMode, (float) pitchMode);
        for (const int source : { 0, 2 })
        {
            setParameter (processor, ParamIDs::gateSrc, (float) source);
            processor.rebuildAll();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (absolutePeak (*processor.pads[i].buffer), 0.0f) << pitchMode << " pad " << i;
            EXPECT_EQ (absolutePeak (*processor.gate.buffer), 0.0f) << pitchMode << " " << processor.gate.name;
        }
    }
}
