#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

// The last WAV file written from one rendered buffer.
struct ExportCacheEntry
{
    std::weak_ptr<const juce::AudioBuffer<float>> source;
    juce::File file;
};
