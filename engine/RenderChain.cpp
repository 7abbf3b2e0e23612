/*
 * Provides the chain's helpers in a form that leaves the signal alone: filtering returns its input
 * and snapping returns the semitones it was given. Rendering a chop yields an empty stereo buffer,
 * and resampling yields zeros of the requested length.
 */
#include "engine/RenderChain.h"

// Assigning a default Biquad restores the coefficients as well as clearing z1 and z2, so a
// filter's design does not survive a reset.
void Biquad::reset() { *this = {}; }
float Biquad::process (float x) { return x; }

const int* scaleIntervals (int, int& count)
{
    // Static storage keeps the returned pointer valid after the call, so the caller must not free
    // it.
    static const int chromaticScale[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    count = 12;
    return chromaticScale;
}

float snapToScale (float, float semitones, int, int) { return semitones; }

juce::AudioBuffer<float> renderChop (const juce::AudioBuffer<float>&, double, const ChopInfo&, const RenderSettings&, float)
{
    return juce::AudioBuffer<float> (2, 0);
}

std::vector<float> resampleCubic (const float*, int, double, int outCount)
{
    // A negative outCount is raised to zero before the cast, since as a size_t it would wrap to a
    // huge length.
    return std::vector<float> ((size_t) (outCount > 0 ? outCount : 0), 0.0f);
}

void makeHighPass (Biquad& filter, double, float, float) { filter.reset(); }
void makeLowPass (Biquad& filter, double, float, float) { filter.reset(); }
void applyToneChain (float*, int, double, const RenderSettings&) {}
void applyFades (float*, int, double, float, float) {}

juce::AudioBuffer<float> applyRoom (const std::vector<float>& mono, double, float)
{
    // Both channels receive the same mono samples, so 3 samples in give a buffer of 2 channels by
    // 3 samples.
    juce::AudioBuffer<float> out (2, (int) mono.size());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            out.setSample (c, i, mono[(size_t) i]);
    return out;
}

void normaliseToDecibels (juce::AudioBuffer<float>&, float) {}
int firstLoudSample (const juce::AudioBuffer<float>&) { return 0; }
