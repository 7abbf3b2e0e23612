#pragma once

#include "engine/common/EngineRecords.h"
#include "engine/render/RenderSettings.h"

#include <vector>

// One second-order section, transposed direct form II, single precision.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    // Pass-through coefficients and cleared state.
    void reset();
    float process (float x);
};

// Interval table (semitones above the root) of a scale; any unknown value is chromatic.
const int* scaleIntervals (int scale, int& count);

// The shift that moves midiNote + semitones onto the nearest note of the scale
// (a tie goes to the lower note); semitones unchanged when the chop is unpitched
// (midiNote < 0) or there is no key (keyRoot < 0).
float snapToScale (float midiNote, float semitones, int keyRoot, int scale);

// The whole pad chain for one chop: pitch and snap, length, reverse, decay, tone,
// fades, room and -1 dB normalising. Two channels; 0 samples when there is nothing to render.
juce::AudioBuffer<float> renderChop (const juce::AudioBuffer<float>& vocal, double sampleRate, const ChopInfo& chop,
                                     const RenderSettings& settings, float extraSemitones);

// Catmull-Rom resampling reading the input at i * ratio; output past the input's end stays 0.
std::vector<float> resampleCubic (const float* samples, int count, double ratio, int outCount);

// Cookbook high- and low-pass coefficients; the filter state is left alone.
void makeHighPass (Biquad& filter, double sampleRate, float cutoffHz, float q);
void makeLowPass (Biquad& filter, double sampleRate, float cutoffHz, float q);

// Two high-pass sections, optional tanh drive and a fixed compressor, in place.
void applyToneChain (float* samples, int count, double sampleRate, const RenderSettings& settings);

// Linear fade-in and fade-out, each at most half the samples, in place.
void applyFades (float* samples, int count, double sampleRate, float fadeInMs, float fadeOutMs);

// Stereo copy of the mono samples with a reverb and its tail when room > 0.001.
juce::AudioBuffer<float> applyRoom (const std::vector<float>& mono, double sampleRate, float room);

// Scales the buffer so its peak sits at the given level; non-finite samples become 0
// first, and a peak not above 1e-6 is left alone.
void normaliseToDecibels (juce::AudioBuffer<float>& buffer, float decibels);

// First sample of channel 0 louder than 0.2 x the peak over all channels; 0 when none.
int firstLoudSample (const juce::AudioBuffer<float>& buffer);
