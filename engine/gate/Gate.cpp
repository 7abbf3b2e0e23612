/*
 * Tiles a source over the output and multiplies it by an envelope that follows 16 on/off steps.
 * gatePreset() unpacks such steps from a bit mask, and renderGate() smooths the jumps between
 * levels, with separate coefficients for rising and falling.
 */
#include "engine/gate/Gate.h"

#include <algorithm>
#include <cmath>

std::array<bool, 16> gatePreset (int preset)
{
    // Bit i of a mask, counted from the lowest, is step i.
    static constexpr int masks[] = { 18705, 21845, 65535, 17476, 65297 };
    std::array<bool, 16> steps {};

    if (preset >= 0 && preset < 5)
        for (int i = 0; i < 16; ++i)
            steps[(std::size_t) i] = ((masks[preset] >> i) & 1) != 0;

    return steps;
}

namespace
{
// One-pole coefficient for a time constant, floored at one sample.
float onePoleCoefficient (float ms, double sampleRate)
{
    // The floor prevents a division by zero: 0 ms gives exp (-1), about 0.37, while 3 ms at 48000
    // Hz is 144 samples and gives about 0.993.
    return std::exp ((float) (-1.0 / std::max ((double) ms * 0.001 * sampleRate, 1.0)));
}

void tileSource (juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& source)
{
    const int total = out.getNumSamples();
    const int length = source.getNumSamples();

    for (int c = 0; c < 2; ++c)
    {
        const int sourceChannel = std::min (c, source.getNumChannels() - 1);
        // The source must not be empty, or the offset would never advance; renderGate() returns
        // before that.
        for (int offset = 0; offset < total; offset += length)
            out.copyFrom (c, offset, source, sourceChannel, 0, std::min (length, total - offset));
    }
}
} // namespace

juce::AudioBuffer<float> renderGate (const juce::AudioBuffer<float>& source, double bpm, double sampleRate,
                                     const GateSettings& settings)
{
    const double samplesPerBeat = 60.0 / std::max (bpm, 40.0) * sampleRate;
    // At 120 bpm and 48000 Hz a beat is 24000 samples, so 2 bars are 192000.
    const int total = std::max (0, (int) (settings.bars * 4 * samplesPerBeat));

    juce::AudioBuffer<float> out (2, total);
    out.clear();

    if (source.getNumSamples() == 0 || source.getNumChannels() == 0)
        return out;

    tileSource (out, source);

    const float rise = onePoleCoefficient (settings.attackMs, sampleRate);
    const float fall = onePoleCoefficient (settings.releaseMs, sampleRate);
    const double sixteenth = samplesPerBeat * 0.25;
    const float low = 1.0f - settings.depth;
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);
    float env = 0.0f; // the gate opens from silence

    for (int i = 0; i < total; ++i)
    {
        // The steps repeat each bar: with sixteenths of 6000 samples, sample 100000 lies in
        // sixteenth 16, which is step 0 again.
        const auto step = (std::size_t) ((int) (i / sixteenth) % 16);
        const float target = settings.steps[step] ? 1.0f : low;
        const float k = target > env ? rise : fall;
        env = (1.0f - k) * target + k * env;
        left[i] *= env;
        right[i] *= env;
    }

    return out;
}
