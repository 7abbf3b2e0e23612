/*
 * Shapes and measures sample levels: edge fades, peak normalising and a search for the first loud
 * sample. The last two share one peak scan, which leaves NaN and infinity out of the peak and
 * reports them separately.
 */
#include "engine/common/BufferHelpers.h"
#include "engine/render/RenderChain.h"

#include <algorithm>
#include <cmath>

namespace
{
// Scalar scan so that a NaN is seen (the vector peak functions skip it).
struct PeakScan
{
    float peak = 0.0f;
    bool finite = true;
};

PeakScan scanPeak (const juce::AudioBuffer<float>& buffer)
{
    PeakScan scan;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
                scan.finite = false;
            else
                scan.peak = std::max (scan.peak, std::abs (samples[i]));
        }
    }
    return scan;
}
} // namespace

void applyFades (float* samples, int count, double sampleRate, float fadeInMs, float fadeOutMs)
{
    // Half the count caps each fade, so the two cannot overlap: 4 ms at 44.1 kHz is 176 samples,
    // but a 100-sample buffer gets 50.
    const int fadeIn = std::min ((int) (fadeInMs * 0.001 * sampleRate), count / 2);
    const int fadeOut = std::min ((int) (fadeOutMs * 0.001 * sampleRate), count / 2);

    for (int i = 0; i < fadeIn; ++i)
        samples[i] *= (float) i / (float) std::max (fadeIn, 1);

    // Counts back from the end, so the last sample is multiplied by 0; a fade of 4 has the gains
    // 0, 0.25, 0.5 and 0.75 from the end inwards.
    for (int i = 0; i < fadeOut; ++i)
        samples[count - 1 - i] *= (float) i / (float) std::max (fadeOut, 1);
}

void normaliseToDecibels (juce::AudioBuffer<float>& buffer, float decibels)
{
    auto scan = scanPeak (buffer);
    if (! scan.finite)
    {
        zeroNonFinite (buffer);
        scan = scanPeak (buffer);
    }

    // Near silence would otherwise be raised by a huge gain, and a zero peak would divide by zero.
    if (scan.peak <= 1.0e-6f)
        return;

    const float target = decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
    // For -1 dB the target is about 0.891, so a peak of 0.5 gets a gain of about 1.78.
    buffer.applyGain (target / scan.peak);
}

int firstLoudSample (const juce::AudioBuffer<float>& buffer)
{
    const float peak = scanPeak (buffer).peak;
    if (buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0 || ! (peak > 0.0f))
        return 0;

    const float threshold = 0.2f * peak;
    const auto* samples = buffer.getReadPointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return 0;
}
