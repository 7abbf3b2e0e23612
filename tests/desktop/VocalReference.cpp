// What the end-to-end test compares the program against: the same processor, run
// headless on the same vocal at the default settings, tells how long every rendered
// pad, the loop and the gate are. When no real voice recording is at hand, it also
// writes the test vocal.
//
//     stabwright_vocal_reference --write-vocal OUT.wav
//     stabwright_vocal_reference VOCAL      prints "pad I SAMPLES" for each loaded pad,
//                                           then "loop SAMPLES" and "gate SAMPLES"

#include "engine/processor/AnalysisJob.h"
#include "tests/engine/SyntheticVocal.h"

#include <iostream>

namespace
{
constexpr double vocalRate = 44100.0;

// Six sung "syllables" on a minor line with a little vibrato and a few partials, so
// the analysis finds onsets, pitches and a key as in a real acapella. Each is of
// another length, so each pad's chop is too.
bool writeTestVocal (const juce::File& file)
{
    auto syllables = syllableTrain ({ 57, 60, 64, 62, 60, 55 }, 0.28, 0.17);
    for (size_t i = 0; i < syllables.size(); ++i)
    {
        syllables[i].lengthSeconds = 0.1 + 0.025 * (double) i;
        syllables[i].harmonics = 4;
        syllables[i].vibratoCents = 25.0;
    }
    const auto buffer = renderSyllables (syllables, vocalRate, 3.2);

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), vocalRate, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

int samplesOf (const SharedBuffer& buffer)
{
    return buffer != nullptr ? buffer->getNumSamples() : 0;
}

// Loads the vocal, waits for its analysis (at most a minute) and runs the timer tick
// that hands it over and renders pads, loop and gate.
bool printRenderedLengths (const juce::File& vocalFile)
{
    VarnelProcessor processor;
    if (! processor.loadVocal (vocalFile))
    {
        std::cerr << "cannot load " << vocalFile.getFullPathName() << ": " << processor.errorText << "\n";
        return false;
    }
    for (int i = 0; i < 6000 && ! processor.analysisJob->finished.load(); ++i)
        juce::Thread::sleep (10);
    if (! processor.analysisJob->finished.load())
    {
        std::cerr << "the analysis did not finish\n";
        return false;
    }
    processor.timerCallback();

    for (int pad = 0; pad < 16; ++pad)
        if (processor.pads[pad].loaded)
            std::cout << "pad " << pad << " " << samplesOf (processor.pads[pad].buffer) << "\n";
    std::cout << "loop " << samplesOf (processor.loop.buffer) << "\n"
              << "gate " << samplesOf (processor.gate.buffer) << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (args.size() == 2 && args[0] == "--write-vocal")
        return writeTestVocal (cwd.getChildFile (args[1])) ? 0 : 1;
    if (args.size() == 1)
        return printRenderedLengths (cwd.getChildFile (args[0])) ? 0 : 1;

    std::cerr << "usage: stabwright_vocal_reference (--write-vocal OUT.wav | VOCAL)\n";
    return 2;
}
