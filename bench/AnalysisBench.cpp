// The whole analysis of a 600 s real vocal, decoding included, against aubioonset on
// the same file in the same run.

#include "engine/analysis/VocalAnalysis.h"
#include "engine/analysis/VocalFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const juce::File file (argc > 1 ? argv[1] : "/tmp/i16-vocal600.wav");
    const AnalysisSettings settings { 16, 90.0f, 450.0f, 70.0f, -38.0f };
    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        auto read = readVocalFile (formats, file);
        const auto decoded = std::chrono::steady_clock::now();
        const auto result = analyseVocal (*read.mono, read.sampleRate, settings, {});
        const auto end = std::chrono::steady_clock::now();
        std::printf ("decode %.3f analyse %.3f onsets %d candidates %zu chops %zu key %d %d\n",
                     std::chrono::duration<double> (decoded - start).count(),
                     std::chrono::duration<double> (end - decoded).count(), result.onsetCount,
                     result.candidates.size(), result.chops.size(), result.keyRoot, (int) result.keyIsMinor);
    }
    return 0;
}
