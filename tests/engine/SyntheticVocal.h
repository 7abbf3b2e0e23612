#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

// Test material: tone "syllables" of known pitch, start and length on silence.
struct Syllable
{
    double startSeconds = 0.0;
    double lengthSeconds = 0.23;
    double hz = 440.0;
    float amplitude = 0.5f;
    int harmonics = 1;        // partials at hz, 2 hz, ... with amplitude 1 / k
    double vibratoCents = 0.0;
};

inline double midiToHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// Syllables of `length` seconds separated by `gap` seconds of silence, starting at
// `lead` seconds.
inline std::vector<Syllable> syllableTrain (const std::vector<double>& notes, double length, double gap,
                                            double lead = 0.3, float amplitude = 0.5f)
{
    std::vector<Syllable> syllables;
    for (size_t i = 0; i < notes.size(); ++i)
        syllables.push_back ({ lead + (double) i * (length + gap), length, midiToHz (notes[i]), amplitude });
    return syllables;
}

inline int syllableStartSample (const Syllable& s, double sampleRate)
{
    return (int) (s.startSeconds * sampleRate);
}

// Raised-cosine edges: a 5 ms attack and a 60 ms release, like a sung syllable. A
// shorter release leaves a burst of spectral change that reads as a second onset.
inline juce::AudioBuffer<float> renderSyllables (const std::vector<Syllable>& syllables, double sampleRate,
                                                 double totalSeconds, int channels = 1)
{
    juce::AudioBuffer<float> buffer (channels, (int) (totalSeconds * sampleRate));
    buffer.clear();
    const int attack = (int) (0.005 * sampleRate);
    const int release = (int) (0.06 * sampleRate);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;

    for (const auto& s : syllables)
    {
        const int start = syllableStartSample (s, sampleRate);
        const int length = std::min ((int) (s.lengthSeconds * sampleRate), buffer.getNumSamples() - start);
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const double hz = s.hz * std::pow (2.0, s.vibratoCents / 1200.0 * std::sin (twoPi * 5.5 * t));
            phase += twoPi * hz / sampleRate;

            double value = 0.0;
            for (int k = 1; k <= s.harmonics; ++k)
                value += std::sin (phase * k) / k;

            const auto rise = [] (int position, int span)
            { return position < span ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * position / span) : 1.0; };
            const double envelope = rise (i, attack) * rise (length - 1 - i, release);
            for (int c = 0; c < channels; ++c)
                buffer.addSample (c, start + i, (float) (s.amplitude * envelope * value));
        }
    }
    return buffer;
}
