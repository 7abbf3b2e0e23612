#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct VocalFile
{
    std::unique_ptr<juce::AudioBuffer<float>> mono; // the mean of all channels, no NaN or infinity
    double sampleRate = 0.0;
};

// Reads at most the first 600 seconds of an audio file of at least 2048 samples and
// mixes it to one channel. `mono` is null when the file cannot be opened, is too
// short, fails while being read or does not fit in memory.
VocalFile readVocalFile (juce::AudioFormatManager& formats, const juce::File& file);
