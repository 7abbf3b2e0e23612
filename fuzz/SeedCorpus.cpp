// Writes the fuzzers' seed corpus: saved states the processor writes, and short vocal
// files in every format the reader decodes. Usage: fuzz_seed_corpus STATE_DIR VOCAL_DIR
#include "engine/processor/VarnelProcessor.h"

#include <sndfile.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
void writeState (VarnelProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    file.replaceWithData (state.getData(), state.getSize());
}

bool writeVocal (const juce::File& file, int format, int channels, int sampleRate)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (sound == nullptr)
        return false;

    // A tenth of a second of a falling tone, enough to pass the 2048-sample minimum.
    const int frames = sampleRate / 10;
    std::vector<float> samples ((size_t) (frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[(size_t) (i * channels + c)] = 0.5f * std::sin ((float) i * (0.05f + 0.01f * (float) c));
    const bool written = sf_writef_float (sound, samples.data(), frames) == frames;
    sf_close (sound);
    return written;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: fuzz_seed_corpus STATE_DIR VOCAL_DIR\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File stateDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File vocalDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (stateDir.createDirectory().failed() || vocalDir.createDirectory().failed())
        return 1;

    VarnelProcessor processor;
    writeState (processor, stateDir.getChildFile ("fresh.state"));
    processor.applyGatePreset (2);
    // Paths to nothing: the reload goes as far as looking for the file, without an
    // analysis running behind every input.
    processor.setStateProperty ("vocalPath", "/nowhere/take.wav");
    writeState (processor, stateDir.getChildFile ("with vocal.state"));
    processor.setStateProperty ("vocalPath", juce::String::fromUTF8 ("/home/m\xc3\xa9/\xf0\x9f\x8e\xa4 take.flac"));
    writeState (processor, stateDir.getChildFile ("wide path.state"));

    const struct
    {
        const char* name;
        int format, channels, rate;
    } vocals[] = {
        { "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050 },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050 },
        { "take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 22050 },
        { "take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 22050 },
        { "take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050 },
        { "take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050 },
        { "take.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, 22050 },
    };
    for (const auto& vocal : vocals)
        if (! writeVocal (vocalDir.getChildFile (vocal.name), vocal.format, vocal.channels, vocal.rate))
            return 1;
    return 0;
}
