/*
 * Helpers for whole audio buffers: one replaces NaN and infinite samples with 0 in place, the
 * other reduces a buffer to a fixed number of peak values across all channels.
 */
#include "engine/common/BufferHelpers.h"

#include <algorithm>
#include <cmath>

void zeroNonFinite (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // x - x is 0 for every finite x and NaN otherwise; the select vectorises where
        // a conditional store would not.
        auto* samples = buffer.getWritePointer (channel);
        // Depends on strict floating-point rules: under -ffast-math the compiler may fold x - x to
        // 0 and let NaN through.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = samples[i] - samples[i] == 0.0f ? samples[i] : 0.0f;
    }
}

std::vector<float> makePeakOverview (const juce::AudioBuffer<float>& buffer, int points)
{
    // Holds at least one value, even for zero or negative points.
    std::vector<float> overview ((size_t) std::max (points, 1), 0.0f);
    const auto n = (int64_t) buffer.getNumSamples();

    if (n == 0 || buffer.getNumChannels() == 0 || points <= 0)
        return overview;

    for (int64_t j = 0; j < points; ++j)
    {
        // 64-bit, as j * n can exceed an int. Ten samples in four points give 0-2, 2-5, 5-7 and
        // 7-10, ends exclusive.
        const auto s = j * n / points;
        // Each point covers at least one sample, so with fewer samples than points neighbours
        // repeat a sample.
        const auto e = std::min (std::max (s + 1, (j + 1) * n / points), n);
        float peak = 0.0f;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (auto i = s; i < e; ++i)
                peak = std::max (peak, std::abs (samples[i]));
        }

        overview[(size_t) j] = peak;
    }

    return overview;
}
