#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Replaces every NaN and infinite sample of every channel by 0.
void zeroNonFinite (juce::AudioBuffer<float>& buffer);

// The peak of each of max (points, 1) equal spans of the buffer, taken over all
// channels. Spans never have zero width: a short buffer repeats samples.
std::vector<float> makePeakOverview (const juce::AudioBuffer<float>& buffer, int points);
