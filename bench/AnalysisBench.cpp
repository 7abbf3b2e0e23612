#include "engine/analysis/VocalAnalysis.h"
#include "engine/analysis/VocalFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const AnalysisSettings settings { 16, 90.0f, 450.0f, 70.0f, -38.0f };
    WorkerPool pool (juce::SystemStats::getEnvironmentVariable ("WORKERS", "3").getIntValue());
    for (int f = 1; f < argc; ++f)
    {
        auto read = readVocalFile (formats, juce::File (argv[f]));
        const auto start = std::chrono::steady_clock::now();
        const auto result = analyseVocal (*read.mono, read.sampleRate, settings, {}, &pool);
        const auto end = std::chrono::steady_clock::now();
        std::fprintf (stderr, "%s %.3f s\n", argv[f], std::chrono::duration<double> (end - start).count());
        std::printf ("file %s onsets %d key %d %d\n", argv[f], result.onsetCount, result.keyRoot, (int) result.keyIsMinor);
        for (const auto* list : { &result.candidates, &result.chops })
            for (const auto& c : *list)
                std::printf ("%d %d %.9g %.9g %.9g %.9g %.9g %.9g\n", c.start, c.end, c.midiNote, c.pitchHz, c.pitchClarity,
                             c.score, c.rms, c.centroidHz);
    }
    return 0;
}
