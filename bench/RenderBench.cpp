// Cost of one knob move on the message thread: the pad chops alone, the loop, the
// gate, and the whole timer tick after a "pitch" change, at the default settings
// with 16 loaded pads from a sung vocal at 44.1 kHz.

#include "bench/BenchTiming.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"
#include "engine/processor/VarnelProcessor.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace
{
const char* const vocalPath = "/work/shared/fixtures/voice/singing-female.wav";

// The recording as mono, or a synthetic sung line when it is not there.
juce::AudioBuffer<float> loadVocal (double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (vocalPath)));
    if (reader != nullptr)
    {
        rate = reader->sampleRate;
        juce::AudioBuffer<float> vocal (1, (int) reader->lengthInSamples);
        reader->read (&vocal, 0, vocal.getNumSamples(), 0, true, false);
        return vocal;
    }

    std::printf ("(%s missing: synthetic vocal)\n", vocalPath);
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

// 16 chops of 380 ms spread over the vocal, pitched so that every chop is shifted.
std::vector<ChopInfo> spreadChops (int vocalLength, double rate)
{
    const int length = (int) (0.38 * rate);
    std::vector<ChopInfo> chops;
    for (int k = 0; k < 16; ++k)
    {
        ChopInfo chop;
        chop.start = (int) ((int64_t) k * (vocalLength - length) / 15);
        chop.end = chop.start + length;
        chop.midiNote = 64.3f + (float) (k % 5);
        chops.push_back (chop);
    }
    return chops;
}

struct Timing
{
    double least, median, most;
};

Timing timeRuns (int runs, const std::function<void()>& work)
{
    const auto ms = sortedMilliseconds (runs, [&work] (int) { work(); });
    return { ms.front(), ms[ms.size() / 2], ms.back() };
}

void printRow (const char* what, const Timing& t)
{
    std::printf ("%-44s %9.2f %9.2f %9.2f\n", what, t.least, t.median, t.most);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    double rate = 44100.0;
    auto vocal = std::make_shared<juce::AudioBuffer<float>> (loadVocal (rate));
    const auto chops = spreadChops (vocal->getNumSamples(), rate);

    VarnelProcessor processor;
    processor.stopTimer(); // ticks are driven by hand
    processor.vocal = vocal;
    processor.vocalRate = rate;
    processor.analysis.chops = chops;
    processor.analysis.keyRoot = 4;
    processor.analysis.keyIsMinor = true;
    processor.rebuildAll();
    processor.timerCallback(); // settle the tempo watch

    const auto settings = processor.makeRenderSettings();
    const int runs = 15;

    std::printf ("vocal %.2f s at %.0f Hz, %d loaded pads, pattern \"%s\", %s, %u cores\n",
                 vocal->getNumSamples() / rate, rate, processor.loadedPadCount(), processor.loop.name.toRawUTF8(),
                 settings.keepLength ? "KEEP TIME" : "VARISPEED", std::thread::hardware_concurrency());
    std::printf ("%-44s %9s %9s %9s\n", "ms per call", "min", "median", "max");

    printRow ("renderChop, one chop", timeRuns (runs, [&] { renderChop (*vocal, rate, chops[0], settings, 0.0f); }));
    printRow ("renderChop x 16, one after another", timeRuns (runs, [&] {
                  for (const auto& chop : chops)
                      renderChop (*vocal, rate, chop, settings, 0.0f);
              }));
    printRow ("rebuildChops", timeRuns (runs, [&] { processor.rebuildChops(); }));
    printRow ("rebuildLoop", timeRuns (runs, [&] { processor.rebuildLoop(); }));
    printRow ("rebuildGate", timeRuns (runs, [&] { processor.rebuildGate(); }));

    int move = 0;
    const auto pitchMove = timeRuns (runs, [&] {
        auto* pitch = processor.parameters.getParameter (ParamIDs::pitch);
        pitch->setValueNotifyingHost (pitch->convertTo0to1 (++move % 2 == 0 ? 5.0f : 6.0f));
        processor.timerCallback();
    });
    printRow ("timer tick after a \"pitch\" move (target 40)", pitchMove);
    return 0;
}
