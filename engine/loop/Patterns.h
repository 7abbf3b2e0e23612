#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>
#include <vector>

// One hit of a rhythm pattern.
struct PatternStep
{
    double beat = 0.0;        // position in quarter notes, 0 to below 8
    int chopOffset = 0;       // index into the loaded chops, wrapped by their count
    float semitones = 0.0f;   // extra shift before the scale snap
    double lengthBeats = 0.0; // longest length; 0 = the chop's natural length
    float velocity = 1.0f;
};

struct Pattern
{
    juce::String name;
    int bars = 2;
    std::vector<PatternStep> steps;
};

// Beats of the five-hit bar every pattern and the pump are built on.
inline constexpr double barHitBeats[] = { 0.0, 1.0, 2.0, 2.75, 3.5 };

// Appends the five-hit bar: beats barOffset + 0, 1, 2, 2.75 and 3.5 at velocity 1.
void addBarHits (double barOffset, int chopOffset, float semitones, double lengthBeats, std::vector<PatternStep>& steps);

// The nine rhythm patterns, in the order of the "pattern" choice list.
std::vector<Pattern> makePatterns();

// The chop a step plays: its offset wrapped into the chopCount loaded chops.
int patternChopIndex (int chopOffset, int chopCount);

// Renders a two-bar loop of the pattern; renderChopAt (chop index, semitones) returns
// a rendered chop or a buffer without samples.
juce::AudioBuffer<float> renderPattern (const Pattern& pattern, double bpm, double sampleRate, int chopCount,
                                        const std::function<juce::AudioBuffer<float> (int, float)>& renderChopAt);

// Beat-synchronous gain ducking on the five hits of every bar, in place.
void applyPump (juce::AudioBuffer<float>& buffer, double bpm, double sampleRate, float amount, float releaseMs);
