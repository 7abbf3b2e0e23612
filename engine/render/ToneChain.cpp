/*
 * Filters, drives and compresses a chop's samples in place, in that order. The filter builders
 * divide their coefficients by a0 beforehand, so the per-sample step needs no division. Filter
 * state and envelope start from zero on each call, so nothing carries over between chops.
 */
#include "engine/render/RenderChain.h"

#include <algorithm>
#include <cmath>

void Biquad::reset()
{
    *this = {};
}

float Biquad::process (float x)
{
    const float y = b0 * x + z1;
    // Needs the old z2, so it must be updated before z2 is.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

namespace
{
struct CookbookTerms
{
    float c, alpha, a0;
};

CookbookTerms cookbookTerms (double sampleRate, float cutoffHz, float q)
{
    const auto rate = (float) sampleRate;
    // Keeps the cutoff below half the sample rate, where the formulas stop working: at 44.1 kHz
    // the limit is 19845 Hz.
    const float f = cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, 0.45f * rate);
    const float w = 2.0f * juce::MathConstants<float>::pi * f / rate;
    const float alpha = std::sin (w) / (2.0f * q);
    return { std::cos (w), alpha, 1.0f + alpha };
}

void setFeedback (Biquad& filter, const CookbookTerms& t)
{
    filter.a1 = -2.0f * t.c / t.a0;
    filter.a2 = (1.0f - t.alpha) / t.a0;
}
} // namespace

void makeHighPass (Biquad& filter, double sampleRate, float cutoffHz, float q)
{
    const auto t = cookbookTerms (sampleRate, cutoffHz, q);
    filter.b0 = filter.b2 = (1.0f + t.c) / 2.0f / t.a0;
    filter.b1 = -(1.0f + t.c) / t.a0;
    setFeedback (filter, t);
}

void makeLowPass (Biquad& filter, double sampleRate, float cutoffHz, float q)
{
    const auto t = cookbookTerms (sampleRate, cutoffHz, q);
    filter.b0 = filter.b2 = (1.0f - t.c) / 2.0f / t.a0;
    filter.b1 = (1.0f - t.c) / t.a0;
    setFeedback (filter, t);
}

void applyToneChain (float* samples, int count, double sampleRate, const RenderSettings& settings)
{
    Biquad first, second;
    first.reset();
    second.reset();
    // Each section is about 3 dB down at the cutoff, so the pair is about 6 dB down there and
    // falls twice as steeply below it.
    makeHighPass (first, sampleRate, settings.highPassHz, 0.707f);
    makeHighPass (second, sampleRate, settings.highPassHz, 0.707f);

    for (int i = 0; i < count; ++i)
        samples[i] = second.process (first.process (samples[i]));

    if (settings.drive > 0.001f)
    {
        const float k = 9.0f * settings.drive + 1.0f;
        // Dividing by this maps an input of 1 to 0.85 at any drive; drive 0.3 gives k = 3.7.
        const float norm = std::tanh (0.7f * k);
        for (int i = 0; i < count; ++i)
            samples[i] = std::tanh (0.7f * k * samples[i]) / norm * 0.85f;
    }

    // Fixed compressor: 4 ms attack, 60 ms release, 0.35 threshold, 60 % of the gain reduction.
    const float attack = std::exp (-1.0f / (float) (0.004 * sampleRate));
    const float release = std::exp (-1.0f / (float) (0.06 * sampleRate));
    float envelope = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        const float level = std::abs (samples[i]);
        // A rising level uses the shorter attack time, a falling one the slower release.
        const float coefficient = level > envelope ? attack : release;
        envelope = (1.0f - coefficient) * level + coefficient * envelope;
        const float gain = envelope > 0.35f ? 0.35f / envelope : 1.0f;
        // An envelope of 0.7 gives gain 0.5, and 60 % of that reduction scales the sample by 0.7.
        samples[i] *= 1.0f - 0.6f * (1.0f - gain);
    }
}
