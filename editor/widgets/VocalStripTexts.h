#pragma once

#include <juce_core/juce_core.h>

class VarnelProcessor;

// The texts the vocal strip shows, built from the processor's members at the moment
// of painting.

// "(!) " and the error in upper case.
juce::String vocalErrorLine (const juce::String& errorText);

// The status pill of a loaded vocal: the error if there is one, else the upper-cased
// name with the analysis state, or its onset and chop counts and the key.
juce::String vocalStatusText (const VarnelProcessor& processor);

// The second line of the empty view: the error if there is one, else a hint.
juce::String vocalHintText (const juce::String& errorText);
