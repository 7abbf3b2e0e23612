#pragma once

#include "engine/common/EngineRecords.h"
#include "engine/render/RenderSettings.h"

#include <vector>

// The held sounds the gate chops. Each returns two channels at the vocal's rate,
// normalised to -3 dB, or 2 channels of 0 samples when it cannot render.

// A sustained grain of the chop, overlap-added to `seconds`.
juce::AudioBuffer<float> renderVocalHold (const juce::AudioBuffer<float>& vocal, double sampleRate, const ChopInfo& chop,
                                          double seconds, const RenderSettings& settings);

// A detuned saw chord (root, third, fifth, octave) through a low-pass set by brightness 0 to 1.
juce::AudioBuffer<float> renderSynthStab (double sampleRate, double seconds, int rootNote, bool minor, float brightness);

// The vocal from startSample on, shifted by the pitch setting alone.
juce::AudioBuffer<float> renderWholeVocal (const juce::AudioBuffer<float>& vocal, double sampleRate, int startSample,
                                           double seconds, const RenderSettings& settings);

// The chop with the greatest pitch clarity, the earlier one on a tie; chops must not be empty.
const ChopInfo& clearestChop (const std::vector<ChopInfo>& chops);

// Root of the synth chord: the key's root, else the chop's rounded note, else 57;
// a root from the key or the chop is folded by octaves into 45 to 60.
int synthStabRoot (int keyRoot, float chopNote);

// Minor chord for the minor scales, and for CHROMATIC when the detected key is minor.
bool synthStabIsMinor (int scale, bool keyIsMinor);
