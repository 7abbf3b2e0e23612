// Speed of the vocal analysis and of loading a long vocal, as real-time factors.

#include "engine/processor/AnalysisJob.h"
#include "engine/analysis/VocalAnalysis.h"
#include "tests/engine/SyntheticVocal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <random>

namespace
{
// Sung phrases: harmonic syllables with vibrato of random pitch, length and gap, a
// noisy consonant before some of them, and a breath-noise floor.
juce::AudioBuffer<float> vocalLike (double seconds, double sampleRate)
{
    std::mt19937 random (2024);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const int scale[] { 57, 59, 60, 62, 64, 65, 67, 69, 72 };

    std::vector<Syllable> syllables;
    for (double t = 0.2; t < seconds - 0.6;)
    {
        Syllable s;
        s.startSeconds = t;
        s.lengthSeconds = 0.15 + 0.3 * unit (random);
        s.hz = midiToHz (scale[(size_t) (unit (random) * 9.0)]);
        s.amplitude = (float) (0.1 + 0.3 * unit (random));
        s.harmonics = 6;
        s.vibratoCents = 30.0;
        syllables.push_back (s);
        t += s.lengthSeconds + 0.04 + 0.25 * unit (random);
    }

    auto buffer = renderSyllables (syllables, sampleRate, seconds);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    auto* x = buffer.getWritePointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        x[i] += 0.002f * noise (random);
    for (const auto& s : syllables)
    {
        if (unit (random) < 0.4)
            continue;
        const int start = syllableStartSample (s, sampleRate);
        const int length = (int) (0.03 * sampleRate);
        for (int i = std::max (0, start - length); i < start; ++i)
            x[i] += 0.05f * noise (random);
    }
    return buffer;
}

// CPU time of the calling thread: the figure that matters on a busy machine.
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

struct Timing
{
    double wall = 1.0e9, cpu = 1.0e9;
};

template <typename Work>
void timeBest (Timing& best, Work&& work)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadSeconds();
    work();
    best.cpu = std::min (best.cpu, threadSeconds() - cpuStart);
    best.wall = std::min (best.wall, std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count());
}

void printRow (const char* operation, double seconds, double sampleRate, const juce::String& detail, const Timing& t)
{
    std::printf ("| %s | %4.0f s | %5.0f Hz | %s | %7.3f s | %7.3f s | %6.0fx |\n", operation, seconds, sampleRate,
                 detail.toRawUTF8(), t.wall, t.cpu, seconds / t.cpu);
}

void benchAnalysis (double seconds, double sampleRate, int runs)
{
    const auto buffer = vocalLike (seconds, sampleRate);
    const AnalysisSettings settings { 16, 90.0f, 450.0f, 70.0f, -38.0f };

    Timing best;
    AnalysisResult result;
    for (int run = 0; run < runs; ++run)
        timeBest (best, [&] { result = analyseVocal (buffer, sampleRate, settings, {}); });

    printRow ("analyseVocal", seconds, sampleRate,
              juce::String (result.onsetCount) + " onsets, " + juce::String (result.chops.size()) + " chops", best);
}

void benchLoad (double seconds, double sampleRate)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("stabwright-bench", ".flac");
    {
        const auto mono = vocalLike (seconds, sampleRate);
        juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
        stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
        stereo.copyFrom (1, 0, mono.getReadPointer (0), mono.getNumSamples(), 0.8f);

        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 16, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (stereo, 0, stereo.getNumSamples()))
        {
            std::printf ("could not write %s\n", file.getFullPathName().toRawUTF8());
            return;
        }
    }

    // The load itself, on the calling thread; the analysis it starts is stopped after.
    Timing best;
    bool loaded = true;
    for (int run = 0; run < 2; ++run)
    {
        VarnelProcessor processor;
        timeBest (best, [&] { loaded = loaded && processor.loadVocal (file); });
        processor.stopAnalysis();
    }
    file.deleteFile();

    printRow ("loadVocal", seconds, sampleRate, loaded ? "stereo 16-bit FLAC" : "FAILED", best);
}
}

// An optional argument "short" runs only the 60 s cases.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const bool shortOnly = argc > 1 && juce::String (argv[1]) == "short";

    std::printf ("| operation | audio | rate | result | wall | cpu | real time (cpu) |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
    for (const double rate : { 44100.0, 48000.0 })
        benchAnalysis (60.0, rate, 5);
    if (shortOnly)
        return 0;

    for (const double rate : { 44100.0, 48000.0 })
        benchAnalysis (600.0, rate, 3);
    benchLoad (600.0, 44100.0);
    return 0;
}
