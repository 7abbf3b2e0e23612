/*
 * Composes the header line afresh on each call from the processor's current tempo values.
 */
#include "editor/panel/HeaderText.h"

#include "engine/processor/VarnelProcessor.h"

juce::String headerText (const VarnelProcessor& processor)
{
    // Loaded once, so the test and the printed number agree even if the tempo changes meanwhile.
    const auto host = processor.hostBpm.load();
    const auto hostPart = host > 40.0 ? "  (HOST " + juce::String (juce::roundToInt (host)) + ")" : juce::String();

    return juce::String::fromUTF8 ("VANTRELL  \xc2\xb7  V1.0.0  \xc2\xb7  ")
         + juce::String (juce::roundToInt (processor.effectiveBpm())) + " BPM" + hostPart;
}
