#include "engine/processor/ParamIDs.h"
#include "engine/processor/StateValidation.h"
#include "engine/processor/VarnelProcessor.h"

#include <cmath>

namespace
{
const juce::Identifier gateStepsProperty ("gateSteps");
const juce::Identifier vocalPathProperty ("vocalPath");
const juce::Identifier valueProperty ("value");
} // namespace

void VarnelProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::master)
    {
        masterGain.exchange (juce::Decibels::decibelsToGain (newValue));
    }
    else if (parameterID == ParamIDs::pattern || parameterID == ParamIDs::bpm || parameterID == ParamIDs::sync
             || parameterID == ParamIDs::pump)
    {
        loopDirty.exchange (true);
        gateDirty.exchange (true);
    }
    else if (parameterID == ParamIDs::gateSrc || parameterID == ParamIDs::gateAtk || parameterID == ParamIDs::gateRel
             || parameterID == ParamIDs::gateDepth || parameterID == ParamIDs::bright)
    {
        gateDirty.exchange (true);
    }
    else
    {
        chopsDirty.exchange (true);
    }
}

void VarnelProcessor::setStateProperty (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock lock (stateLock);
    parameters.state.setProperty (name, value, nullptr);
}

void VarnelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (stateLock);
        copy = parameters.copyState();
    }
    juce::MemoryOutputStream stream (destData, false);
    copy.writeToStream (stream);
}

void VarnelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0 || ! isWellFormedValueTree (data, (size_t) sizeInBytes, "VARNEL"))
        return;

    auto tree = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return;

    // A stored value that is not a finite number (a corrupt project) would pass the
    // parameters' range clamp as NaN; without it the parameter takes its default.
    for (auto child : tree)
        if (child.hasProperty (valueProperty) && ! std::isfinite ((double) child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);

    {
        const juce::ScopedLock lock (stateLock);
        parameters.replaceState (tree);
    }

    masterGain.exchange (juce::Decibels::decibelsToGain (parameterValue (ParamIDs::master)));

    if (tree.hasProperty (gateStepsProperty))
    {
        gateSteps.setMask ((int) tree.getProperty (gateStepsProperty));
        gateDirty.exchange (true);
    }

    const auto path = tree.getProperty (vocalPathProperty).toString();
    if (path.isNotEmpty())
    {
        {
            const juce::ScopedLock lock (pendingPathLock);
            pendingVocalPath = path;
        }
        triggerAsyncUpdate();
    }
}

void VarnelProcessor::handleAsyncUpdate()
{
    juce::String path;
    {
        const juce::ScopedLock lock (pendingPathLock);
        std::swap (path, pendingVocalPath);
    }

    // A relative path would resolve against the host's working directory: load
    // nothing and keep the path, as for a missing file.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);
    if (file.existsAsFile())
        loadVocal (file);
}
