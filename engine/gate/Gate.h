#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cstddef>

// Settings of one gate render.
struct GateSettings
{
    std::array<bool, 16> steps {}; // step i on = full level, off = 1 - depth
    float attackMs = 3.0f;         // time constant of the rise toward an on step
    float releaseMs = 45.0f;       // time constant of the fall toward an off step
    float depth = 1.0f;            // 0 to 1
    int bars = 2;                  // length of the render in 4/4 bars
};

// The 16 steps of gate preset 0 to 4; any other preset is all off.
std::array<bool, 16> gatePreset (int preset);

// Loops the source over the gate's length and chops it with the step envelope;
// returns two channels of bars x 4 beats. An empty source gives silence of that length.
juce::AudioBuffer<float> renderGate (const juce::AudioBuffer<float>& source, double bpm, double sampleRate,
                                     const GateSettings& settings);
