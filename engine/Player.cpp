/*
 * Stores the device rate, fills audio blocks with silence and holds the preview mode, which the
 * result strips read to decide whether to draw a playhead.
 */
#include "engine/VarnelProcessor.h"

void Voice::startFadeOut (int) {}

void VarnelProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate of zero or below becomes 44100, so deviceRate stays positive.
    deviceRate = sampleRate > 0.0 ? sampleRate : 44100.0;
}

void VarnelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's buffer can arrive with input or leftover samples in it, which would be heard if
    // it were not cleared.
    buffer.clear();
}

void VarnelProcessor::startPadVoice (int, float) {}
void VarnelProcessor::renderVoices (int, int) {}
void VarnelProcessor::renderPreview (Voice&, bool) {}

void VarnelProcessor::previewChop (int, float) {}

void VarnelProcessor::setPreviewMode (int mode)
{
    previewMode.exchange (mode);
}

float VarnelProcessor::previewPosition() const
{
    return 0.0f;
}
