/*
 * Turns mono samples into two channels and, when room is high enough, runs a reverb over them in
 * place.
 */
#include "engine/render/RenderChain.h"

juce::AudioBuffer<float> applyRoom (const std::vector<float>& mono, double sampleRate, float room)
{
    const auto n = (int) mono.size();
    const bool wet = room > 0.001f;
    // Extra length for the reverb to ring out: room 0.15 at 44.1 kHz adds 1653 samples.
    const int tail = wet ? (int) (sampleRate * 0.25 * room) : 0;

    juce::AudioBuffer<float> out (2, n + tail);
    // A new JUCE buffer is not zeroed, and the tail must enter the reverb as silence.
    out.clear();
    for (int channel = 0; channel < 2; ++channel)
        out.copyFrom (channel, 0, mono.data(), n);

    if (wet && n > 0)
    {
        juce::Reverb::Parameters parameters;
        parameters.roomSize = 0.28f;
        parameters.damping = 0.6f;
        parameters.wetLevel = 0.9f * room;
        parameters.dryLevel = 1.0f;
        parameters.width = 0.8f;
        parameters.freezeMode = 0.0f;

        // Parameters before the rate: setSampleRate snaps the level smoothing to them.
        juce::Reverb reverb;
        reverb.setParameters (parameters);
        reverb.setSampleRate (sampleRate);
        reverb.processStereo (out.getWritePointer (0), out.getWritePointer (1), out.getNumSamples());
    }

    return out;
}
