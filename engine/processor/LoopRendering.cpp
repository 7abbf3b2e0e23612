#include "engine/processor/VarnelProcessor.h"

#include "engine/common/BufferHelpers.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"

#include <algorithm>
#include <cmath>

namespace
{
int clampedPatternIndex (float value, const std::vector<Pattern>& patterns)
{
    return juce::jlimit (0, (int) patterns.size() - 1, (int) value);
}
} // namespace

void VarnelProcessor::rebuildLoop()
{
    const int loaded = loadedPadCount();
    if (loaded == 0 || patterns.empty())
    {
        loop = {};
        publishBank();
        return;
    }

    const auto& pattern = patterns[(size_t) clampedPatternIndex (parameterValue (ParamIDs::pattern), patterns)];
    const auto renderChopAt = [this] (int chopIndex, float semitones) { return renderPadChop (chopIndex, semitones); };

    // One tempo for the whole render: the host may report a new one meanwhile.
    const double bpm = effectiveBpm();
    auto buffer = renderPattern (pattern, bpm, vocalRate, loaded, renderChopAt);
    applyPump (buffer, bpm, vocalRate, parameterValue (ParamIDs::pump), 180.0f);
    normaliseToDecibels (buffer, -1.0f);

    loop.name = pattern.name;
    loop.overview = makePeakOverview (buffer, 400);
    loop.buffer = std::make_shared<const juce::AudioBuffer<float>> (std::move (buffer));

    publishBank();
}

bool VarnelProcessor::patternHasPitchMoves() const
{
    if (patterns.empty())
        return false;

    const auto& steps = patterns[(size_t) clampedPatternIndex (parameterValue (ParamIDs::pattern), patterns)].steps;
    return std::any_of (steps.begin(), steps.end(), [] (const PatternStep& step) { return std::abs (step.semitones) > 0.01f; });
}
