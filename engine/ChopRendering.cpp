/*
 * Supplies default render settings and an empty two-channel chop; rebuilding the chops just
 * publishes the bank.
 */
#include "engine/VarnelProcessor.h"

RenderSettings VarnelProcessor::makeRenderSettings() const
{
    return {};
}

void VarnelProcessor::rebuildChops()
{
    publishBank();
}

juce::AudioBuffer<float> VarnelProcessor::renderPadChop (int, float)
{
    return juce::AudioBuffer<float> (2, 0);
}
