/*
 * Ducks a buffer in time with the pattern hits. Trigger samples are computed first, then one pass
 * follows them with a smoothed envelope and multiplies all channels by the same gain.
 */
#include "engine/loop/Patterns.h"

#include <algorithm>
#include <cmath>

void applyPump (juce::AudioBuffer<float>& buffer, double bpm, double sampleRate, float amount, float releaseMs)
{
    if (amount <= 0.001f)
        return;

    // Same tempo floor as renderPattern, so the dips line up with its hits.
    const double samplesPerBeat = 60.0 / std::max (bpm, 40.0) * sampleRate;
    const int n = buffer.getNumSamples();
    // The floor of one sample keeps a zero release from dividing by zero.
    const float release = std::exp (-1.0f / (float) std::max (releaseMs * 0.001 * sampleRate, 1.0));
    const float attack = std::exp (-1.0f / (float) (0.002 * sampleRate));
    const auto hold = (int) (0.04 * sampleRate);

    // Trigger points on the five hits of every bar, ascending.
    std::vector<int> triggers;
    for (int bar = 0; bar * 4 * samplesPerBeat < n; ++bar)
        for (double beat : barHitBeats)
            triggers.push_back ((int) ((4 * bar + beat) * samplesPerBeat));

    float envelope = 0.0f;
    size_t next = 0; // first trigger after the current sample
    for (int j = 0; j < n; ++j)
    {
        while (next < triggers.size() && triggers[next] <= j)
            ++next;

        // Full duck for 40 ms after the latest trigger, then release.
        const float x = next > 0 && j - triggers[next - 1] < hold ? 1.0f : 0.0f;
        const float coefficient = x > envelope ? attack : release;
        envelope = (1.0f - coefficient) * x + coefficient * envelope;

        // At amount 1 and a full envelope the gain is 0.15, never silence.
        const float gain = 1.0f - 0.85f * amount * envelope;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.getWritePointer (channel)[j] *= gain;
    }
}
