// Times the gate rebuild for each source, on one thread, and the longest loop export.
#include "bench/BenchTiming.h"

#include "engine/gate/Gate.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/PitchShift.h"
#include "engine/processor/VarnelProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Sorts the timings of all the runs, with no warm-up run dropped, and reduces them to median,
// least and most. The median is the element at index size / 2: the 8th of 15 timings, but of 10
// the 6th, the upper of the two middle ones.
template <typename Function>
Spread timeRuns (int runs, Function&& run)
{
    return spreadOf (sortedMilliseconds (runs, run));
}

// Takes the value in the parameter's own units, such as 170 for a tempo, and maps it to the 0 to 1
// range that setValueNotifyingHost expects. The id must name an existing parameter.
void setParameter (VarnelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A sung-like tone: harmonics with vibrato, 4 s at 44.1 kHz, and four chosen chops.
void loadVocal (VarnelProcessor& processor)
{
    const double rate = 44100.0;
    auto vocal = std::make_shared<juce::AudioBuffer<float>> (1, (int) (4 * rate));
    double phase = 0.0;
    for (int i = 0; i < vocal->getNumSamples(); ++i)
    {
        // The phase is accumulated rather than computed from i, so the waveform stays continuous
        // while the pitch swings 1% either way, between 217.8 and 222.2 Hz.
        phase += 2.0 * juce::MathConstants<double>::pi * 220.0 * (1.0 + 0.01 * std::sin (i * 6.0 / rate)) / rate;
        vocal->setSample (0, i, (float) (0.4 * std::sin (phase) + 0.2 * std::sin (2 * phase) + 0.1 * std::sin (3 * phase)));
    }
    processor.vocal = vocal;
    processor.vocalRate = rate;

    // The chops start at 0.2, 1.1, 2.0 and 2.9 s and last 0.35 s, so the last ends at 3.25 s,
    // inside the 4 s vocal. Clarity rises from 0.5 to 0.8, which makes the last chop the clearest;
    // main relies on that order.
    for (int c = 0; c < 4; ++c)
    {
        ChopInfo chop;
        chop.start = (int) (rate * (0.2 + 0.9 * c));
        chop.end = chop.start + (int) (rate * 0.35);
        chop.pitchClarity = 0.5f + 0.1f * (float) c;
        // MIDI note 57 is 220 Hz, the tone's centre pitch.
        chop.midiNote = 57.0f;
        processor.analysis.chops.push_back (chop);
        processor.analysis.candidates.push_back (chop);
    }
    processor.analysis.keyRoot = 9;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("%-34s %10s %10s %10s\n", "case", "median ms", "min ms", "max ms");

    VarnelProcessor processor (0); // the gate is one task: no worker changes its time
    loadVocal (processor);
    // Labels only; their order must follow the values of the gate source parameter, because the
    // index is used for both.
    const char* sources[] = { "VOCAL HOLD", "SYNTH STAB", "WHOLE VOCAL" };
    for (int pitchMode : { 0, 1 })
    {
        setParameter (processor, ParamIDs::pitchMode, (float) pitchMode);
        for (int source = 0; source < 3; ++source)
            for (float bpm : { 100.0f, 170.0f })
            {
                setParameter (processor, ParamIDs::gateSrc, (float) source);
                setParameter (processor, ParamIDs::bpm, bpm);
                // The parameters are set outside the timed call, so only the rebuild is measured.
                const auto t = timeRuns (15, [&] (int) { processor.rebuildGate(); });
                const auto name = juce::String (sources[source]) + (pitchMode == 0 ? " keep " : " vari ")
                                  + juce::String ((int) bpm) + " bpm";
                std::printf ("rebuildGate %-22s %10.2f %10.2f %10.2f\n", name.toRawUTF8(), t.median, t.least, t.most);
            }
    }

    // The stretch engine's share: the shift each KEEP TIME source makes (VOCAL HOLD's
    // segment of the clearest chop; WHOLE VOCAL's 8 beats, also in VARISPEED).
    const auto* samples = processor.vocal->getReadPointer (0);
    const auto& clearest = processor.analysis.chops.back();
    // The chop less 30 ms at its start and 10 ms at its end: about 13,670 samples.
    const int segment = clearest.end - (int) (0.01 * 44100.0) - (clearest.start + (int) (0.03 * 44100.0));
    for (float bpm : { 100.0f, 170.0f })
    {
        const int start = processor.analysis.candidates.front().start;
        // 480 / bpm is 8 beats in seconds. At 170 BPM that is 124,517 samples; at 100 BPM it would
        // be 211,680, so the count is cut to the 167,580 left after the first chop's start at
        // 8,820.
        const int count = std::min ((int) (44100.0 * 480.0 / bpm), processor.vocal->getNumSamples() - start);
        const auto t = timeRuns (15, [&] (int) { pitchShiftKeepLength (samples + start, count, 44100.0, 5.0f); });
        const auto name = "of which shift " + juce::String (count) + " samples";
        std::printf ("%-34s %10.2f %10.2f %10.2f\n", name.toRawUTF8(), t.median, t.least, t.most);
    }
    const auto hold = timeRuns (15, [&] (int) { pitchShiftKeepLength (samples + clearest.start, segment, 44100.0, 5.0f); });
    std::printf ("%-34s %10.2f %10.2f %10.2f\n", ("of which shift " + juce::String (segment) + " samples").toRawUTF8(),
                 hold.median, hold.least, hold.most);

    // The longest loop: 8 beats at 40 BPM, 12 s at 96 kHz, written to a scratch Documents folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("stabwright-bench", "");
    home.createDirectory();
    // Must precede the first export, so that the files land in the scratch folder and go with it
    // at the end.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Comes after the gate timings, which use the 44.1 kHz rate set by loadVocal.
    processor.vocalRate = 96000.0;
    processor.loop.name = "BOUNCE";
    juce::AudioBuffer<float> longest (2, 12 * 96000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < longest.getNumSamples(); ++i)
            longest.setSample (c, i, 0.8f * std::sin (0.001f * (float) i * (float) (c + 1)));

    // All ten copies stay alive together, about 92 MB of samples, so no two runs can see the same
    // buffer address.
    std::vector<SharedBuffer> renders; // a new buffer per run, so nothing is reused
    for (int i = 0; i < 10; ++i)
        renders.push_back (std::make_shared<const juce::AudioBuffer<float>> (longest));

    const auto t = timeRuns ((int) renders.size(), [&] (int i)
    {
        processor.loop.buffer = renders[(size_t) i];
        // An empty File signals failure; the run's time still counts in the figures.
        if (processor.exportLoopWav() == juce::File())
            std::printf ("export failed\n");
    });
    std::printf ("%-34s %10.2f %10.2f %10.2f\n", "exportLoopWav 12 s 96 kHz", t.median, t.least, t.most);

    // The loop still holds the tenth render, already exported above, so nothing has changed
    // between these calls.
    const auto cached = timeRuns (10, [&] (int) { processor.exportLoopWav(); });
    std::printf ("%-34s %10.3f %10.3f %10.3f\n", "exportLoopWav unchanged (reuse)", cached.median, cached.least, cached.most);

    home.deleteRecursively();
    return 0;
}
