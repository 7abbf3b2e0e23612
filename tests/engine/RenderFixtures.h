#pragma once

#include "tests/engine/BufferChecks.h"

#include "engine/processor/VarnelProcessor.h"

#include <cmath>

// Sets a parameter to a value in its own units (a choice by its index).
inline void setParameter (VarnelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A mono vocal of `count` sung notes, 0.25 s each with 0.05 s gaps, and its chops:
// note k sits at 57.2 + k; every fourth chop is marked unpitched.
struct SyntheticVocal
{
    SharedBuffer buffer;
    std::vector<ChopInfo> chops;
};

inline SyntheticVocal makeSyntheticVocal (int count, double rate)
{
    const int noteLength = (int) (0.25 * rate), gap = (int) (0.05 * rate);
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, gap + count * (noteLength + gap));
    buffer->clear();

    SyntheticVocal vocal;
    for (int k = 0; k < count; ++k)
    {
        const int start = gap + k * (noteLength + gap);
        const double note = 57.2 + k;
        const double hz = 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
        for (int i = 0; i < noteLength; ++i)
        {
            const double t = i / rate;
            const double level = 0.5 * std::min (1.0, t / 0.005) * std::exp (-3.0 * t);
            const double sound = std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                                 + 0.3 * std::sin (4.0 * juce::MathConstants<double>::pi * hz * t);
            buffer->setSample (0, start + i, (float) (level * sound));
        }

        ChopInfo chop;
        chop.start = start;
        chop.end = start + noteLength;
        chop.midiNote = k % 4 == 3 ? -1.0f : (float) note;
        chop.pitchHz = chop.midiNote < 0.0f ? 0.0f : (float) hz;
        vocal.chops.push_back (chop);
    }

    vocal.buffer = std::move (buffer);
    return vocal;
}

// Loads the synthetic vocal into the processor as if its analysis had just finished.
inline void installVocal (VarnelProcessor& processor, const SyntheticVocal& vocal, double rate)
{
    processor.vocal = vocal.buffer;
    processor.vocalRate = rate;
    processor.analysis.chops = vocal.chops;
}
