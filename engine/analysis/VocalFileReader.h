#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

struct VocalFile
{
    std::unique_ptr<juce::AudioBuffer<float>> mono; // the mean of all channels, no NaN or infinity
    double sampleRate = 0.0;
};

// Reads at most the first 600 seconds of a regular audio file (any format libsndfile
// decodes) at 8 kHz to 384 kHz, and mixes it to one channel; a damaged file keeps what
// decodes before the damage. `mono` is null when the file cannot be opened, is not a
// regular file, has another rate, holds fewer than 2048 decodable samples within those
// 600 seconds or does not fit in memory.
VocalFile readVocalFile (const juce::File& file);
