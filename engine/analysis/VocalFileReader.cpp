#include "engine/analysis/VocalFileReader.h"

#include "engine/common/BufferHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace
{
constexpr juce::int64 minSamples = 2048;
constexpr double maxSeconds = 600.0;

// JUCE's WAV and AIFF readers stop advancing once a single frame outgrows their
// scratch buffer (thousands of channels), so such files are refused outright.
constexpr unsigned int maxChannels = 256;

// Samples of all channels read per chunk: bounds the temporary buffer whatever the
// channel count and length.
constexpr int chunkValues = 1 << 20;

bool usable (const juce::AudioFormatReader* reader, juce::int64 length)
{
    return reader != nullptr && length >= minSamples && reader->sampleRate > 0.0
        && std::isfinite (reader->sampleRate) && reader->numChannels >= 1 && reader->numChannels <= maxChannels;
}

// JUCE's WAV reader trusts the header's data size and reads what is missing as
// silence, so a tiny file could claim gigabytes. Its PCM data cannot outgrow the file.
juce::int64 lengthInFile (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    if (reader.getFormatName() != juce::WavAudioFormat().getFormatName() || bytesPerFrame <= 0)
        return reader.lengthInSamples;
    return std::min (reader.lengthInSamples, file.getSize() / bytesPerFrame);
}

// The samples to read: the whole file, or the first 600 s, and never more than a
// buffer can hold. Computed in 64 bits, since readers accept any positive rate.
int samplesToRead (const juce::AudioFormatReader& reader, juce::int64 length)
{
    const double cap = std::min (std::floor (reader.sampleRate * maxSeconds), (double) INT_MAX);
    return (int) std::min (length, (juce::int64) cap);
}

// Mean of all channels, added channel by channel with the gain 1 / channels.
std::unique_ptr<juce::AudioBuffer<float>> readMonoMix (juce::AudioFormatReader& reader, juce::int64 length)
{
    const int n = samplesToRead (reader, length);
    const auto channels = (int) reader.numChannels;
    const float gain = 1.0f / (float) channels;
    const int chunk = std::clamp (chunkValues / channels, 1, n);

    auto mono = std::make_unique<juce::AudioBuffer<float>> (1, n);
    mono->clear();
    juce::AudioBuffer<float> temp (channels, chunk);

    for (int position = 0; position < n; position += chunk)
    {
        const int count = std::min (chunk, n - position);
        if (! reader.read (&temp, 0, count, position, true, true))
            return nullptr;

        auto* destination = mono->getWritePointer (0, position);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::addWithMultiply (destination, temp.getReadPointer (channel), gain, count);
    }

    zeroNonFinite (*mono);
    return mono;
}
}

VocalFile readVocalFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    try
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        const auto length = reader != nullptr ? lengthInFile (*reader, file) : 0;
        if (! usable (reader.get(), length))
            return {};
        return { readMonoMix (*reader, length), reader->sampleRate };
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
