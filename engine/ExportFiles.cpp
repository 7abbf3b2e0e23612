/*
 * Answers the exports with a default juce::File or an empty array, so a caller that tests
 * existsAsFile() goes no further.
 */
#include "engine/VarnelProcessor.h"

juce::File VarnelProcessor::exportChopFile (int) { return {}; }
juce::File VarnelProcessor::exportLoopWav() { return {}; }
juce::File VarnelProcessor::exportGateWav() { return {}; }
juce::File VarnelProcessor::exportPatternMidi() { return {}; }
juce::Array<juce::File> VarnelProcessor::exportAllChops() { return {}; }
