// The whole analysis of a 600 s real vocal, decoding included, against aubioonset on
// the same file in the same run.
//
// The vocal is the voice recordings end to end, repeated to 600 s and written as one
// 44.1 kHz 16-bit mono WAV, the recordings' own format. Stabwright reads it through
// the vocal reader and runs the analysis job's analysis with a pool of 0, 3 and one
// worker per core beside the calling thread, each pinned to that many CPUs plus one.
// aubioonset runs as a subprocess of this program on one CPU (it has no threads), at
// its fastest onset method ("energy") with the smallest window at our hop of 256
// samples, and at its default ("hfc", window 512, hop 256); its start-up, measured on
// a 4096-sample file, is taken off its figure for the comparison. Rounds interleave
// every case so that the machine's load falls on all of them alike; the table gives
// the median and the range.

#include "bench/BenchCpus.h"
#include "bench/BenchTiming.h"

#include "engine/analysis/VocalAnalysis.h"
#include "engine/analysis/VocalFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

extern char** environ;

namespace
{
constexpr double vocalSeconds = 600.0;
constexpr int rounds = 7;

bool writeLongVocal (const juce::File& folder, const juce::File& destination, int& recordings)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    files.sort();

    std::vector<juce::AudioBuffer<float>> takes;
    for (const auto& file : files)
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr || reader->sampleRate != 44100.0)
            continue;
        takes.emplace_back (1, (int) reader->lengthInSamples);
        reader->read (&takes.back(), 0, takes.back().getNumSamples(), 0, true, false);
    }
    recordings = (int) takes.size();
    if (takes.empty())
        return false;

    const int total = (int) (vocalSeconds * 44100.0);
    juce::AudioBuffer<float> vocal (1, total);
    for (int written = 0, take = 0; written < total; take = (take + 1) % (int) takes.size())
    {
        const int count = std::min (takes[(size_t) take].getNumSamples(), total - written);
        vocal.copyFrom (0, written, takes[(size_t) take], 0, 0, count);
        written += count;
    }

    destination.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (destination), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (vocal, 0, total);
}

struct Outcome
{
    double seconds = 0.0;
    int onsets = 0;
};

// aubioonset on the file, its onset times written to `times`, one a line.
Outcome runAubio (const std::vector<std::string>& options, const juce::File& vocal, const juce::File& times)
{
    std::vector<std::string> words { STABWRIGHT_AUBIOONSET, "-i", vocal.getFullPathName().toStdString() };
    words.insert (words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, times.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    Outcome outcome;
    int status = -1;
    outcome.seconds = 0.001 * millisecondsOf ([&]
    {
        pid_t child = 0;
        if (posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            waitpid (child, &status, 0);
    });
    posix_spawn_file_actions_destroy (&actions);

    if (status != 0)
        return { 0.0, -1 };
    std::ifstream lines (times.getFullPathName().toStdString());
    for (std::string line; std::getline (lines, line);)
        outcome.onsets += line.empty() ? 0 : 1;
    return outcome;
}

// Reading and analysing the vocal, as loadVocal and the analysis job do.
Outcome runStabwright (const juce::File& vocal, WorkerPool& workers, AnalysisResult& result)
{
    const AnalysisSettings settings { 16, 90.0f, 450.0f, 70.0f, -38.0f };

    Outcome outcome;
    outcome.seconds = 0.001 * millisecondsOf ([&]
    {
        const auto read = readVocalFile (vocal);
        result = read.mono != nullptr ? analyseVocal (*read.mono, read.sampleRate, settings, {}, &workers) : AnalysisResult();
    });
    outcome.onsets = result.onsetCount;
    return outcome;
}

bool sameAnalysis (const AnalysisResult& a, const AnalysisResult& b)
{
    const auto sameChops = [] (const std::vector<ChopInfo>& x, const std::vector<ChopInfo>& y)
    {
        return std::equal (x.begin(), x.end(), y.begin(), y.end(), [] (const ChopInfo& p, const ChopInfo& q)
                           { return p.start == q.start && p.end == q.end && p.midiNote == q.midiNote && p.score == q.score; });
    };
    return a.onsetCount == b.onsetCount && a.keyRoot == b.keyRoot && a.keyIsMinor == b.keyIsMinor
        && sameChops (a.candidates, b.candidates) && sameChops (a.chops, b.chops);
}

struct Case
{
    juce::String what, setting;
    int cpus;
    std::vector<std::string> aubioOptions; // empty for Stabwright
    bool startUp = false;                  // aubio on the 4096-sample file
    std::vector<double> seconds;
    int onsets = 0;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File folder (STABWRIGHT_FIXTURES_DIR);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("stabwright-bench", "");
    scratch.createDirectory();
    const auto vocal = scratch.getChildFile ("vocal600.wav"), tiny = scratch.getChildFile ("tiny.wav");
    const auto times = scratch.getChildFile ("onsets.txt");

    int recordings = 0;
    if (! writeLongVocal (folder, vocal, recordings))
    {
        std::printf ("no 44.1 kHz voice recordings in %s: nothing to measure\n", folder.getFullPathName().toRawUTF8());
        scratch.deleteRecursively();
        return 0;
    }
    {
        juce::AudioBuffer<float> silence (1, 4096);
        silence.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (tiny), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (silence, 0, 4096);
    }

    const int cpus = (int) allowedCpus().size();
    const std::vector<std::string> fastest { "-O", "energy", "-B", "256", "-H", "256" };
    const std::vector<std::string> standard { "-O", "hfc", "-B", "512", "-H", "256" };

    std::vector<Case> cases;
    for (const int threads : { 1, std::min (4, cpus), cpus })
        if (cases.empty() || threads != cases.back().cpus)
            cases.push_back ({ "Stabwright read + analyseVocal", juce::String (threads - 1) + " workers", threads, {}, false, {} });
    const auto aubioFastest = cases.size();
    cases.push_back ({ "aubioonset", "-O energy -B 256 -H 256 (its fastest)", 1, fastest, false, {} });
    cases.push_back ({ "aubioonset", "-O hfc -B 512 -H 256 (its default)", 1, standard, false, {} });
    cases.push_back ({ "aubioonset start-up", "a 4096-sample file", 1, fastest, true, {} });

    AnalysisResult reference, result;
    bool identical = true;
    for (int round = 0; round < rounds; ++round)
        for (auto& c : cases)
        {
            const PinnedToCpus pinned (c.cpus);
            Outcome outcome;
            if (! c.aubioOptions.empty())
            {
                outcome = runAubio (c.aubioOptions, c.startUp ? tiny : vocal, times);
            }
            else
            {
                WorkerPool workers (c.cpus - 1);
                outcome = runStabwright (vocal, workers, result);
                if (reference.onsetCount == 0)
                    reference = result;
                identical = identical && sameAnalysis (reference, result);
            }
            c.seconds.push_back (outcome.seconds);
            c.onsets = outcome.onsets;
        }
    scratch.deleteRecursively();

    const double startUp = spreadOf (cases.back().seconds).median;
    const double aubioNet = spreadOf (cases[aubioFastest].seconds).median - startUp;

    std::printf ("%.0f s vocal: %d voice recordings end to end, 44.1 kHz 16-bit mono WAV; %d interleaved rounds; "
                 "%d CPUs allowed\n", vocalSeconds, recordings, rounds, cpus);
    std::printf ("| what | setting | CPUs | onsets | median s | min s | max s | x real time | vs aubio fastest, less start-up |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& c : cases)
    {
        const auto t = spreadOf (c.seconds);
        const bool startUpRow = c.startUp;
        std::printf ("| %s | %s | %d | %s | %.3f | %.3f | %.3f | %s | %s |\n", c.what.toRawUTF8(), c.setting.toRawUTF8(),
                     c.cpus, startUpRow ? "-" : juce::String (c.onsets).toRawUTF8(), t.median, t.least, t.most,
                     startUpRow ? "-" : juce::String (juce::roundToInt (vocalSeconds / t.median)).toRawUTF8(),
                     startUpRow ? "-" : (juce::String (aubioNet / t.median, 2) + "x").toRawUTF8());
    }
    std::printf ("Stabwright's onsets, chops, pitches and key %s at every worker count.\n",
                 identical ? "are identical" : "DIFFER");
    return 0;
}
