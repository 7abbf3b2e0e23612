#pragma once

#include <vector>

// Shifts the pitch of mono audio by the given semitones without changing its
// length; returns exactly `count` samples.
std::vector<float> pitchShiftKeepLength (const float* samples, int count, double sampleRate, float semitones);
