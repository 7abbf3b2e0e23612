/*
 * Declares the plugin's parameters with their ranges, options and defaults. The processor's
 * constructor passes the layout to its parameter tree, and the rest of the code then reads plain
 * values by ID. Choices are read as an index, so the order of each option list is a contract with
 * the code that interprets it and with saved states.
 */
#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

namespace
{
// The default is in the parameter's own units, not 0 to 1. The 1 beside the ID is JUCE's version
// hint for the parameter.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, const juce::String& name,
                                                               juce::NormalisableRange<float> range, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue);
}

// The raw value is the option's index as a float, so the second option reads as 1.0.
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id, const juce::String& name,
                                                                 const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
}

// Reads back as 0.0 or 1.0, which is why effectiveBpm compares sync with 0.5.
std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

// Makes its own list because the layout is built in the constructor's initialiser list, before the
// body fills patterns. Both come from makePatterns, so option i names patterns[i].
juce::StringArray patternNames()
{
    juce::StringArray names;
    for (const auto& pattern : makePatterns())
        names.add (pattern.name);
    return names;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VarnelProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Range takes minimum, maximum, step and an optional skew. A skew of 0.5 gives low values more
    // of the travel: HPF at its midpoint is 40 + 760 * 0.25 = 230, not 420. The Gate Source
    // options must stay in the order of the switch in prepareGateRender, where 0 is the vocal hold
    // and 1 the synth stab.
    layout.add (makeFloatParameter (ParamIDs::pitch, "Pitch", Range (-12.0f, 12.0f, 1.0f), 5.0f),
                makeFloatParameter (ParamIDs::length, "Length", Range (60.0f, 500.0f, 1.0f), 220.0f),
                makeFloatParameter (ParamIDs::tight, "Tight", Range (0.0f, 1.0f, 0.01f), 0.5f),
                makeFloatParameter (ParamIDs::hpf, "HPF", Range (40.0f, 800.0f, 1.0f, 0.5f), 250.0f),
                makeFloatParameter (ParamIDs::drive, "Drive", Range (0.0f, 1.0f, 0.01f), 0.3f),
                makeFloatParameter (ParamIDs::room, "Room", Range (0.0f, 1.0f, 0.01f), 0.15f),
                makeChoiceParameter (ParamIDs::key, "Key",
                                     { "AUTO", "OFF", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0),
                makeChoiceParameter (ParamIDs::scale, "Scale",
                                     { "MINOR PENTA", "MAJOR PENTA", "MINOR", "MAJOR", "CHROMATIC" }, 0),
                makeBoolParameter (ParamIDs::reverse, "Reverse", false),
                makeChoiceParameter (ParamIDs::pitchMode, "Pitch Mode", { "KEEP TIME", "VARISPEED" }, 0),
                makeChoiceParameter (ParamIDs::pattern, "Pattern", patternNames(), 1),
                makeFloatParameter (ParamIDs::bpm, "BPM", Range (100.0f, 170.0f, 0.5f), 135.0f),
                makeBoolParameter (ParamIDs::sync, "Sync", true),
                makeFloatParameter (ParamIDs::pump, "Pump", Range (0.0f, 1.0f, 0.01f), 0.4f),
                makeChoiceParameter (ParamIDs::gateSrc, "Gate Source", { "VOCAL HOLD", "SYNTH STAB", "WHOLE VOCAL" }, 0),
                makeFloatParameter (ParamIDs::gateAtk, "Gate Attack", Range (0.5f, 40.0f, 0.1f, 0.5f), 3.0f),
                makeFloatParameter (ParamIDs::gateRel, "Gate Release", Range (5.0f, 300.0f, 1.0f, 0.5f), 45.0f),
                makeFloatParameter (ParamIDs::gateDepth, "Gate Depth", Range (0.0f, 1.0f, 0.01f), 1.0f),
                makeFloatParameter (ParamIDs::bright, "Bright", Range (0.0f, 1.0f, 0.01f), 0.5f),
                makeFloatParameter (ParamIDs::master, "Master", Range (-24.0f, 6.0f, 0.1f), 0.0f));

    return layout;
}
