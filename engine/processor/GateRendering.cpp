#include "engine/common/BufferHelpers.h"
#include "engine/gate/Gate.h"
#include "engine/gate/GateSources.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"
#include "engine/processor/VarnelProcessor.h"

void VarnelProcessor::setGateSteps (std::array<bool, 16> steps)
{
    gateSteps = steps;
    setStateProperty ("gateSteps", gateSteps.mask());
    gateDirty.exchange (true);
}

void VarnelProcessor::applyGatePreset (int preset)
{
    setGateSteps (gatePreset (preset));
}

void VarnelProcessor::rebuildGate()
{
    if (vocal == nullptr || vocal->getNumSamples() == 0 || analysis.chops.empty())
    {
        gate = {};
        publishBank();
        return;
    }

    const double bpm = effectiveBpm();
    const double seconds = 480.0 / bpm; // 8 beats
    const auto settings = makeRenderSettings();
    const auto& best = clearestChop (analysis.chops);

    juce::AudioBuffer<float> source;
    juce::String caption;

    switch ((int) parameterValue (ParamIDs::gateSrc))
    {
        case 0:
            source = renderVocalHold (*vocal, vocalRate, best, seconds, settings);
            caption = "VOCAL HOLD";
            break;
        case 1:
            source = renderSynthStab (vocalRate, seconds, synthStabRoot (settings.keyRoot, best.midiNote),
                                      synthStabIsMinor (settings.scale, analysis.keyIsMinor),
                                      parameterValue (ParamIDs::bright));
            caption = "SYNTH STAB";
            break;
        default:
        {
            const int start = analysis.candidates.empty() ? 0 : (int) analysis.candidates.front().start;
            source = renderWholeVocal (*vocal, vocalRate, start, seconds, settings);
            caption = "WHOLE VOCAL";
            break;
        }
    }

    GateSettings gateSettings;
    gateSettings.steps = gateSteps.toArray();
    gateSettings.attackMs = parameterValue (ParamIDs::gateAtk);
    gateSettings.releaseMs = parameterValue (ParamIDs::gateRel);
    gateSettings.depth = parameterValue (ParamIDs::gateDepth);

    auto buffer = renderGate (source, bpm, vocalRate, gateSettings);
    applyPump (buffer, bpm, vocalRate, parameterValue (ParamIDs::pump), 180.0f);
    normaliseToDecibels (buffer, -1.0f);

    gate.name = caption;
    gate.overview = makePeakOverview (buffer, 400);
    gate.buffer = std::make_shared<const juce::AudioBuffer<float>> (std::move (buffer));
    publishBank();
}
