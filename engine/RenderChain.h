/*
 * Declares the filter section and the free functions that render and shape chops. Functions that
 * take a non-const sample pointer or buffer work in place, while those returning a vector or an
 * AudioBuffer hand back new storage and leave their input as it was.
 */
#pragma once

#include "engine/EngineRecords.h"
#include "engine/RenderSettings.h"

#include <vector>

// One second-order section, transposed direct form II, single precision.
struct Biquad
{
    // With b0 at 1 and the others at 0, these defaults describe a filter that passes its input
    // unchanged.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    // State carried from one sample to the next, so each channel or separate signal needs a Biquad
    // of its own.
    float z1 = 0.0f, z2 = 0.0f;

    void reset();
    float process (float x);
};

// Writes the number of entries to count; the returned pointer alone does not tell how far it may
// be read.
const int* scaleIntervals (int scale, int& count);
float snapToScale (float midiNote, float semitones, int keyRoot, int scale);
juce::AudioBuffer<float> renderChop (const juce::AudioBuffer<float>& vocal, double sampleRate, const ChopInfo& chop,
                                     const RenderSettings& settings, float extraSemitones);
std::vector<float> resampleCubic (const float* samples, int count, double ratio, int outCount);
void makeHighPass (Biquad& filter, double sampleRate, float cutoffHz, float q);
void makeLowPass (Biquad& filter, double sampleRate, float cutoffHz, float q);
void applyToneChain (float* samples, int count, double sampleRate, const RenderSettings& settings);
void applyFades (float* samples, int count, double sampleRate, float fadeInMs, float fadeOutMs);
// Takes one mono signal and returns a two-channel buffer.
juce::AudioBuffer<float> applyRoom (const std::vector<float>& mono, double sampleRate, float room);
void normaliseToDecibels (juce::AudioBuffer<float>& buffer, float decibels);
int firstLoudSample (const juce::AudioBuffer<float>& buffer);
