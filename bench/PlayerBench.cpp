// Cost of the audio-thread player's processBlock: 512 samples at 44.1 kHz in its worst
// case, as a fraction of the block's real-time duration.

#include "engine/processor/VarnelProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double deviceRate = 44100.0;
constexpr int warmUpBlocks = 200;
constexpr int timedBlocks = 5000;

SharedBuffer makeNoise (int samples, juce::Random& random)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer->setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

void publishBank (VarnelProcessor& processor, double bankRate)
{
    juce::Random random (11);
    for (auto& pad : processor.pads)
        pad.buffer = makeNoise ((int) (2.0 * bankRate), random);
    processor.loop.buffer = makeNoise ((int) (4.0 * bankRate), random);
    processor.gate.buffer = makeNoise ((int) (4.0 * bankRate), random);
    processor.vocalRate = bankRate;
    processor.publishBank();
}

// Every pad started through a full editor queue at sample 0, then 16 note-ons spread
// over the block, and the preview switched between loop and gate so that both preview
// voices sound.
void prepareEventBlock (VarnelProcessor& processor, juce::MidiBuffer& midi, int block)
{
    for (int i = 0; i < 63; ++i)
        processor.previewChop (i % 16, 1.0f);
    processor.setPreviewMode (block % 2);
    midi.clear();
    for (int pad = 0; pad < 16; ++pad)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + pad, (juce::uint8) 100), pad * (blockSize / 16));
}

Voice soundingVoice (const SharedBuffer& buffer, bool fading)
{
    Voice voice;
    voice.buffer = buffer;
    voice.velocity = 0.8f;
    voice.active = true;
    if (fading)
    {
        voice.targetGain = 0.0f;
        voice.gainStep = 1.0e-9f; // a fade that outlasts the run
    }
    return voice;
}

// All 34 voices sounding from the first to the last sample, without events: an upper
// bound on the per-sample mixing cost. The voices are set up again before every block,
// so none reaches the end of its chop.
void prepareSoundingBlock (VarnelProcessor& processor, juce::MidiBuffer& midi, int)
{
    midi.clear();
    const auto& bank = *processor.publishedBank;
    for (size_t pad = 0; pad < 16; ++pad)
    {
        processor.voices[pad] = soundingVoice (bank.chops[pad], false);
        processor.releaseVoices[pad] = soundingVoice (bank.chops[pad], true);
    }
    processor.setPreviewMode (0); // the loop already sounds: the preview switch keeps it
    processor.previewVoice = soundingVoice (bank.loop, false);
    processor.fadingPreviewVoice = soundingVoice (bank.gate, true);
}

struct Figures
{
    double best, mean, median, p99, worst; // fractions of the block's duration
};

template <typename Prepare>
Figures measure (double bankRate, Prepare prepare)
{
    VarnelProcessor processor;
    processor.prepareToPlay (deviceRate, blockSize);
    publishBank (processor, bankRate);

    juce::AudioBuffer<float> output (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::vector<double> seconds;
    seconds.reserve (timedBlocks);

    for (int block = 0; block < warmUpBlocks + timedBlocks; ++block)
    {
        prepare (processor, midi, block);
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (output, midi);
        const auto end = std::chrono::steady_clock::now();
        if (block >= warmUpBlocks)
            seconds.push_back (std::chrono::duration<double> (end - start).count());
    }

    const double blockSeconds = blockSize / deviceRate;
    std::sort (seconds.begin(), seconds.end());
    double total = 0.0;
    for (double s : seconds)
        total += s;
    return { seconds.front() / blockSeconds, total / (double) seconds.size() / blockSeconds, seconds[seconds.size() / 2] / blockSeconds,
             seconds[seconds.size() * 99 / 100] / blockSeconds, seconds.back() / blockSeconds };
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("processBlock, %d samples at %.0f Hz (block = %.2f ms), %d blocks; cost in %% of the block\n\n",
                 blockSize, deviceRate, 1000.0 * blockSize / deviceRate, timedBlocks);
    std::printf ("%-46s %-10s %8s %8s %8s %8s %8s\n", "case", "bank rate", "best", "mean", "median", "p99", "worst");

    struct Case
    {
        const char* name;
        void (*prepare) (VarnelProcessor&, juce::MidiBuffer&, int);
    };
    for (const auto& c : { Case { "16 note-ons, full queue, preview switch", prepareEventBlock },
                           Case { "34 voices sounding the whole block", prepareSoundingBlock } })
    {
        for (double bankRate : { 44100.0, 48000.0 })
        {
            const auto f = measure (bankRate, c.prepare);
            std::printf ("%-46s %-10.0f %7.3f%% %7.3f%% %7.3f%% %7.3f%% %7.3f%%\n", c.name, bankRate, 100.0 * f.best, 100.0 * f.mean,
                         100.0 * f.median, 100.0 * f.p99, 100.0 * f.worst);
        }
    }
    std::printf ("\ntarget: mean below 1%% on one core\n");
    return 0;
}
