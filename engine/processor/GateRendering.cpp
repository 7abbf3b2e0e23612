/*
 * Keeps the 16 gate steps and renders the gated phrase from them. An edit goes into the atomic
 * mask and the state tree, then raises a flag that the timer turns into a gate-only rebuild.
 * prepareGateRender reads the parameters and analysis up front and returns a closure, so the
 * worker that runs it touches no processor members.
 */
#include "engine/common/BufferHelpers.h"
#include "engine/gate/Gate.h"
#include "engine/gate/GateSources.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"
#include "engine/processor/VarnelProcessor.h"

void VarnelProcessor::setGateSteps (std::array<bool, 16> steps)
{
    // The steps are stored before the flag goes up, so a rebuild that sees the flag also sees the
    // new steps.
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
    rebuild (false, false, true);
}

std::function<RenderResult()> VarnelProcessor::prepareGateRender (const RenderSettings& settings, double bpm) const
{
    // With a null function the rebuild queues no gate task, and an empty result replaces the old
    // gate.
    if (vocal == nullptr || vocal->getNumSamples() == 0 || analysis.chops.empty())
        return nullptr;

    GateSettings gateSettings;
    gateSettings.steps = gateSteps.toArray();
    gateSettings.attackMs = parameterValue (ParamIDs::gateAtk);
    gateSettings.releaseMs = parameterValue (ParamIDs::gateRel);
    gateSettings.depth = parameterValue (ParamIDs::gateDepth);

    const int source = (int) parameterValue (ParamIDs::gateSrc);
    const float pump = parameterValue (ParamIDs::pump);
    const float bright = parameterValue (ParamIDs::bright);
    const auto best = clearestChop (analysis.chops);
    const bool keyIsMinor = analysis.keyIsMinor;
    const int wholeVocalStart = analysis.candidates.empty() ? 0 : (int) analysis.candidates.front().start;

    // Everything is captured by value; the copied vocal pointer keeps the audio alive until the
    // task ends.
    return [vocal = vocal, rate = vocalRate, settings, bpm, gateSettings, source, pump, bright, best, keyIsMinor,
            wholeVocalStart]
    {
        const juce::ScopedNoDenormals noDenormals;
        // At 120 BPM this gives 480 / 120 = 4 seconds.
        const double seconds = 480.0 / bpm; // 8 beats
        juce::AudioBuffer<float> sourceAudio;
        juce::String caption;

        switch (source)
        {
            case 0:
                sourceAudio = renderVocalHold (*vocal, rate, best, seconds, settings);
                caption = "VOCAL HOLD";
                break;
            case 1:
                sourceAudio = renderSynthStab (rate, seconds, synthStabRoot (settings.keyRoot, best.midiNote),
                                               synthStabIsMinor (settings.scale, keyIsMinor), bright);
                caption = "SYNTH STAB";
                break;
            default:
                sourceAudio = renderWholeVocal (*vocal, rate, wholeVocalStart, seconds, settings);
                caption = "WHOLE VOCAL";
                break;
        }

        // Levelling comes last because the gate and the pump both change the level.
        auto buffer = renderGate (sourceAudio, bpm, rate, gateSettings);
        applyPump (buffer, bpm, rate, pump, 180.0f);
        normaliseToDecibels (buffer, -1.0f);

        RenderResult result;
        result.name = caption;
        // Must be made before the buffer is moved into the result.
        result.overview = makePeakOverview (buffer, 400);
        result.buffer = std::make_shared<const juce::AudioBuffer<float>> (std::move (buffer));
        return result;
    };
}
