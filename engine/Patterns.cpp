#include "engine/Patterns.h"

std::vector<Pattern> makePatterns()
{
    std::vector<Pattern> patterns;
    for (auto* name : { "BOUNCE", "STUTTER x4", "STUTTER x8", "FOURTH UP", "FIFTH UP", "PENTA WALK",
                        "CALL & RESPONSE", "TRIPLET ROLL", "STOP & GO" })
        patterns.push_back ({ name, 2, {} });
    return patterns;
}

juce::AudioBuffer<float> renderPattern (const Pattern&, double, double, int,
                                        const std::function<juce::AudioBuffer<float> (int, float)>&)
{
    return juce::AudioBuffer<float> (2, 0);
}

void applyPump (juce::AudioBuffer<float>&, double, double, float, float) {}
