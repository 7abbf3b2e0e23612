#pragma once

#include <juce_core/juce_core.h>

class VarnelProcessor;

// The header line: maker, version and the tempo the renders use, followed by the
// host's tempo whenever the host reports one above 40 BPM.
juce::String headerText (const VarnelProcessor& processor);
