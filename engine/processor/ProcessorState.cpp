#include "engine/processor/ParamIDs.h"
#include "engine/processor/StateValidation.h"
#include "engine/processor/VarnelProcessor.h"

#include <cmath>

namespace
{
const juce::Identifier gateStepsProperty ("gateSteps");
const juce::Identifier vocalPathProperty ("vocalPath");
const juce::Identifier valueProperty ("value");
const juce::Identifier idProperty ("id");

// A stored property as an integer, 0 when it cannot be read as one. A double outside
// the range of int (a corrupt state) would make JUCE's own conversion undefined.
int storedInt (const juce::var& value)
{
    if (! value.isDouble())
        return (int) value;
    const auto number = (double) value;
    return std::isfinite (number) && std::abs (number) < 2147483648.0 ? (int) number : 0;
}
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

    for (auto child : tree)
    {
        // A stored value that is not a finite number (a corrupt project) would pass the
        // parameters' range clamp as NaN; without it the parameter takes its default.
        if (child.hasProperty (valueProperty) && ! std::isfinite ((double) child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);

        // The parameters find their child by the id as text, and JUCE's text of a NaN is
        // undefined; an id that is not text names no parameter anyway.
        if (child.hasProperty (idProperty) && ! child[idProperty].isString())
            child.removeProperty (idProperty, nullptr);
    }

    // Read before the tree goes live: from then on the message thread may write its
    // properties, and reading them here would race with those writes.
    const auto hasGateSteps = tree.hasProperty (gateStepsProperty);
    const auto storedGateSteps = storedInt (tree.getProperty (gateStepsProperty));
    const auto& storedPath = tree.getProperty (vocalPathProperty);
    const auto path = storedPath.isString() ? storedPath.toString() : juce::String(); // a number is no path

    {
        const juce::ScopedLock lock (stateLock);
        parameters.replaceState (tree);
    }

    masterGain.exchange (juce::Decibels::decibelsToGain (parameterValue (ParamIDs::master)));

    if (hasGateSteps)
    {
        gateSteps.setMask (storedGateSteps);
        gateDirty.exchange (true);
    }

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

    // Only a plain absolute path is loaded. A relative one would resolve against the
    // host's working directory, and one starting with '~' against a user's home, found
    // through a user-database lookup: load nothing and keep the path, as for a missing file.
    if (! path.startsWithChar ('/'))
        return;

    const juce::File file (path);
    if (file.existsAsFile())
        loadVocal (file);
}
