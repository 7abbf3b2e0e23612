/*
 * Sets the processor up and drives its rebuilds from a timer. Parameter and state changes only
 * raise dirty flags; each tick collects a finished analysis, checks the tempo, then clears the
 * flags and rebuilds what they ask for. Listeners hear of the new renders through a change
 * message.
 */
#include "engine/processor/VarnelProcessor.h"

#include "editor/VarnelEditor.h"
#include "engine/processor/AnalysisJob.h"
#include "engine/gate/Gate.h"
#include "engine/processor/ParamIDs.h"

#include <cmath>

VarnelProcessor::VarnelProcessor (int workerThreads)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "VARNEL", createParameterLayout()),
      workers (workerThreads),
      gateSteps (gatePreset (0))
{
    patterns = makePatterns();

    // An empty bank is in place before the first rebuild publishes a real one.
    publishedBank = std::make_shared<const Bank>();
    keepAliveAdd (publishedBank);

    // An ID left out here would raise no dirty flag when its parameter changes.
    for (auto* id : { &ParamIDs::pitch, &ParamIDs::length, &ParamIDs::tight, &ParamIDs::hpf, &ParamIDs::drive,
                      &ParamIDs::room, &ParamIDs::key, &ParamIDs::scale, &ParamIDs::reverse, &ParamIDs::pattern,
                      &ParamIDs::bpm, &ParamIDs::sync, &ParamIDs::pump, &ParamIDs::gateSrc, &ParamIDs::gateAtk,
                      &ParamIDs::gateRel, &ParamIDs::gateDepth, &ParamIDs::bright, &ParamIDs::master,
                      &ParamIDs::pitchMode })
        parameters.addParameterListener (*id, this);

    masterGain = juce::Decibels::decibelsToGain (parameterValue (ParamIDs::master));
    // Starts the smoother at its target, so playback does not open with a gain ramp.
    masterSmoother.setCurrentAndTargetValue (masterGain.load());

    startTimerHz (12);
}

VarnelProcessor::~VarnelProcessor()
{
    // The timer and the pending path load are stopped first, so neither can run once the analysis
    // is being stopped.
    stopTimer();
    cancelPendingUpdate();
    stopAnalysis();
}

float VarnelProcessor::parameterValue (const juce::String& id) const
{
    // The ID must be one from the layout: JUCE returns a null pointer for an unknown one.
    return parameters.getRawParameterValue (id)->load();
}

juce::AudioProcessorEditor* VarnelProcessor::createEditor()
{
    return new VarnelEditor (*this);
}

bool VarnelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

double VarnelProcessor::effectiveBpm() const
{
    const auto host = hostBpm.load();
    // With sync on, a host tempo of 128 is used as it is, while 40 or less falls back to the BPM
    // parameter.
    if (parameterValue (ParamIDs::sync) > 0.5f && host > 40.0)
        return host;
    return (double) parameterValue (ParamIDs::bpm);
}

void VarnelProcessor::rebuildAll()
{
    rebuild (true, true, true);
    sendChangeMessage();
}

void VarnelProcessor::timerCallback()
{
    releaseUnused();

    if (analysisJob != nullptr && analysisJob->finished.load())
    {
        const bool done = analysisJob->done.load();
        if (done)
            analysis = std::move (analysisJob->result);
        else if (analysisJob->failure.isNotEmpty())
            errorText = "could not analyse " + vocalName + ": " + analysisJob->failure;

        // The result or failure text has been taken by now, so the job can go before the long
        // rebuild.
        analysisJob.reset();

        if (done)
            rebuild (true, true, true);

        sendChangeMessage();
    }

    const bool vocalLoaded = vocal != nullptr && vocal->getNumSamples() > 0;
    const auto bpm = effectiveBpm();

    // lastBpm moves only past the tolerance, so a slow drift adds up until it triggers a rebuild.
    if (std::abs (bpm - lastBpm) > 0.01)
    {
        lastBpm = bpm;
        if (vocalLoaded)
        {
            loopDirty.exchange (true);
            gateDirty.exchange (true);
        }
    }

    // Returns with the flags still set, so changes made during an analysis are rendered
    // afterwards.
    if (! vocalLoaded || (analysisJob != nullptr && ! analysisJob->finished.load()))
        return;

    // Cleared before the rebuild, so a change that arrives during it raises the flag again for the
    // next tick.
    if (chopsDirty.exchange (false))
    {
        rebuildAll();
        return;
    }

    // Both flags are taken before the test; exchanging them inside the || would skip the gate's
    // whenever the loop's was set.
    const bool loopRan = loopDirty.exchange (false);
    const bool gateRan = gateDirty.exchange (false);
    if (loopRan || gateRan)
    {
        rebuild (false, loopRan, gateRan);
        sendChangeMessage();
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VarnelProcessor();
}
