/*
 * Snaps a shifted note to a key's scale by testing the whole notes around the target and keeping
 * the nearest. The result is a shift relative to the original note, so it also takes out the
 * chop's own detuning.
 */
#include "engine/render/RenderChain.h"

#include <cmath>

const int* scaleIntervals (int scale, int& count)
{
    static const int minorPenta[] = { 0, 3, 5, 7, 10 };
    static const int majorPenta[] = { 0, 2, 4, 7, 9 };
    static const int minor[] = { 0, 2, 3, 5, 7, 8, 10 };
    static const int majorScale[] = { 0, 2, 4, 5, 7, 9, 11 };
    static const int chromaticScale[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

    switch (scale)
    {
        case minorPentatonic: count = 5; return minorPenta;
        case majorPentatonic: count = 5; return majorPenta;
        case naturalMinor:    count = 7; return minor;
        case major:           count = 7; return majorScale;
        default:              count = 12; return chromaticScale;
    }
}

namespace
{
bool inScale (int note, int keyRoot, const int* intervals, int count)
{
    // With root 9, note 2 is -7 before wrapping and becomes 5.
    const int pitchClass = ((note - keyRoot) % 12 + 12) % 12; // true modulo, also below the root
    for (int k = 0; k < count; ++k)
        if (intervals[k] == pitchClass)
            return true;
    return false;
}
} // namespace

float snapToScale (float midiNote, float semitones, int keyRoot, int scale)
{
    if (midiNote < 0.0f || keyRoot < 0)
        return semitones;

    int count = 0;
    const int* intervals = scaleIntervals (scale, count);
    const float target = midiNote + semitones;
    const int base = (int) std::floor (target);

    bool found = false;
    int best = base;
    float bestDistance = 0.0f;

    // An octave each way is sure to hold a scale note, because every table contains the root.
    for (int note = base - 12; note <= base + 12; ++note)
    {
        if (! inScale (note, keyRoot, intervals, count))
            continue;

        const float distance = std::abs ((float) note - target);
        // Notes rise through the loop, so the strict comparison keeps the lower of two equally
        // near ones: 61 in C major goes to 60, not 62.
        if (! found || distance < bestDistance)
        {
            found = true;
            best = note;
            bestDistance = distance;
        }
    }

    // Note 60.3 raised by 5 aims at 65.3; if 65 is in the scale, the shift is 4.7.
    return (float) best - midiNote;
}
