/*
 * Estimates a key by adding pitched chops into twelve pitch-class bins and fitting a major and a
 * minor profile to them at each of the twelve tonics. estimateKey builds the weighted histogram
 * and keyFromHistogram keeps the best fit.
 */
#include "engine/analysis/KeyEstimate.h"

#include <juce_core/juce_core.h>

namespace
{
constexpr std::array<float, 12> majorProfile { 6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                               2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f };
constexpr std::array<float, 12> minorProfile { 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                               2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f };

float fit (const std::array<float, 12>& profile, const std::array<float, 12>& bins, int tonic)
{
    float sum = 0.0f;
    // Rotates the profile onto the tonic: for tonic 9 (A), i = 3 reads bin 0 (C), the minor third.
    for (int i = 0; i < 12; ++i)
        sum += profile[(size_t) i] * bins[(size_t) ((tonic + i) % 12)];
    return sum;
}
}

MusicalKey keyFromHistogram (const std::array<float, 12>& bins)
{
    MusicalKey key;
    float best = -1.0e9f;
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (const bool minor : { false, true })
        {
            const float value = fit (minor ? minorProfile : majorProfile, bins, tonic);
            if (value > best)
            {
                best = value;
                key = { tonic, minor };
            }
        }
    }
    return key;
}

MusicalKey estimateKey (const std::vector<ChopInfo>& candidates, float maxRms)
{
    std::array<float, 12> bins {};
    float total = 0.0f;
    for (const auto& chop : candidates)
    {
        // Skipping negative notes also keeps the bin index below from going negative.
        if (chop.midiNote < 0.0f || chop.pitchClarity <= 0.5f)
            continue;
        const float weight = chop.pitchClarity * chop.rms / maxRms;
        bins[(size_t) (juce::roundToInt (chop.midiNote) % 12)] += weight;
        total += weight;
    }
    // With every bin at 0 all keys would fit equally and C major would come first, so a zero total
    // returns the default key with root -1.
    return total > 0.0f ? keyFromHistogram (bins) : MusicalKey {};
}
