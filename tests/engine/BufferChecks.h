/*
 * Measures the peak of an audio buffer and compares two buffers exactly, for tests that check
 * rendered sound.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>

// Largest absolute sample over all channels.
inline float absolutePeak (const juce::AudioBuffer<float>& buffer)
{
    // Starting from zero makes an empty buffer's peak 0.
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (buffer.getSample (c, i)));
    return peak;
}

// Same shape and bit-identical samples.
inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The shape is checked first because the loop below reads b with a's channel and sample
    // counts.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (! std::equal (a.getReadPointer (c), a.getReadPointer (c) + a.getNumSamples(), b.getReadPointer (c)))
            return false;
    return true;
}
