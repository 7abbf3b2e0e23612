// Cost of one knob move on the message thread: the timer tick after a "pitch" change,
// which renders the 16 pads, the loop and the gate, at the default settings and at
// the longest ones (16 chops of 450 ms, length 500, room 1, STUTTER x8, WHOLE VOCAL,
// 100 BPM), with a sung vocal at 44.1 kHz. Each case runs pinned to 1 CPU with no
// worker and to 4 CPUs with 3 workers beside the message thread; the gate render
// alone is its longest single task.

#include "bench/BenchCpus.h"
#include "bench/BenchTiming.h"

#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int runs = 15;

// The sung recording as mono, or a synthetic sung line when it is not there.
juce::AudioBuffer<float> readVocal (double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const juce::File file (STABWRIGHT_FIXTURES_DIR "/singing-female.wav");
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader != nullptr)
    {
        rate = reader->sampleRate;
        juce::AudioBuffer<float> vocal (1, (int) reader->lengthInSamples);
        reader->read (&vocal, 0, vocal.getNumSamples(), 0, true, false);
        return vocal;
    }

    std::printf ("(%s missing: synthetic vocal)\n", file.getFullPathName().toRawUTF8());
    rate = 44100.0;
    juce::AudioBuffer<float> vocal (1, (int) (6.0 * rate));
    for (int i = 0; i < vocal.getNumSamples(); ++i)
    {
        const double t = i / rate, hz = 220.0 * std::pow (2.0, std::floor (t * 3.0) / 12.0);
        vocal.setSample (0, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                                        * (0.6 + 0.4 * std::sin (t * 19.0))));
    }
    return vocal;
}

// 16 chops of 450 ms spread over the vocal, pitched so that every chop is shifted.
std::vector<ChopInfo> spreadChops (int vocalLength, double rate)
{
    const int length = (int) (0.45 * rate);
    std::vector<ChopInfo> chops;
    for (int k = 0; k < 16; ++k)
    {
        ChopInfo chop;
        chop.start = (int) ((int64_t) k * (vocalLength - length) / 15);
        chop.end = chop.start + length;
        chop.midiNote = 64.3f + (float) (k % 5);
        chop.pitchClarity = 0.5f + 0.01f * (float) k;
        chops.push_back (chop);
    }
    return chops;
}

void setParameter (VarnelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct Settings
{
    const char* name;
    std::vector<std::pair<juce::String, float>> values;
    double targetMs;
};

Spread timeRuns (const std::function<void()>& work)
{
    return spreadOf (sortedMilliseconds (runs, [&work] (int) { work(); }));
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    double rate = 44100.0;
    const SharedBuffer vocal = std::make_shared<const juce::AudioBuffer<float>> (readVocal (rate));
    const auto chops = spreadChops (vocal->getNumSamples(), rate);

    const Settings cases[] {
        { "defaults", {}, 20.0 },
        { "longest", { { ParamIDs::length, 500.0f }, { ParamIDs::room, 1.0f }, { ParamIDs::pattern, 2.0f },
                       { ParamIDs::gateSrc, 2.0f }, { ParamIDs::sync, 0.0f }, { ParamIDs::bpm, 100.0f } }, 40.0 },
    };

    std::printf ("vocal %.2f s at %.0f Hz, 16 chops of 450 ms, KEEP TIME, key E minor; %d runs, %d CPUs allowed\n",
                 vocal->getNumSamples() / rate, rate, runs, (int) allowedCpus().size());
    std::printf ("| settings | CPUs | workers | timer tick after a \"pitch\" move: median ms | min ms | max ms | target ms "
                 "| of which the gate alone: median ms |\n");
    std::printf ("|---|---|---|---|---|---|---|---|\n");

    for (const auto& settings : cases)
        for (const int cpus : { 1, 4 })
        {
            const PinnedToCpus pinned (cpus);
            VarnelProcessor processor (cpus - 1);
            processor.stopTimer(); // ticks are driven by hand
            for (const auto& [id, value] : settings.values)
                setParameter (processor, id, value);
            processor.vocal = vocal;
            processor.vocalRate = rate;
            processor.analysis.chops = chops;
            processor.analysis.candidates = chops;
            processor.analysis.keyRoot = 4;
            processor.analysis.keyIsMinor = true;
            processor.rebuildAll();
            processor.timerCallback(); // settles the tempo watch

            int move = 0;
            const auto tick = timeRuns ([&]
            {
                setParameter (processor, ParamIDs::pitch, ++move % 2 == 0 ? 5.0f : 6.0f);
                processor.timerCallback();
            });
            const auto gate = timeRuns ([&] { processor.rebuildGate(); });
            std::printf ("| %s | %d | %d | %.1f | %.1f | %.1f | < %.0f | %.1f |\n", settings.name, cpus, cpus - 1,
                         tick.median, tick.least, tick.most, settings.targetMs, gate.median);
        }
    return 0;
}
