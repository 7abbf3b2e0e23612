/*
 * Mixes the selected pattern into a loop from chop renders shared with the pads. wantLoopChops
 * notes the renders, the rebuild queues them and waits, and only then may renderLoop fetch them.
 * Both should get the same chop count, since it decides which chop a step's offset lands on.
 */
#include "engine/processor/VarnelProcessor.h"

#include "engine/common/BufferHelpers.h"
#include "engine/processor/ChopRenders.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"

#include <algorithm>
#include <cmath>

namespace
{
// The list must not be empty, or the upper limit would be -1; callers test for that first. With 8
// patterns, a value of 9 gives index 7.
int clampedPatternIndex (float value, const std::vector<Pattern>& patterns)
{
    return juce::jlimit (0, (int) patterns.size() - 1, (int) value);
}
} // namespace

void VarnelProcessor::rebuildLoop()
{
    rebuild (false, true, false);
}

const Pattern& VarnelProcessor::selectedPattern() const
{
    return patterns[(size_t) clampedPatternIndex (parameterValue (ParamIDs::pattern), patterns)];
}

void VarnelProcessor::wantLoopChops (ChopRenders& renders, int loadedChops) const
{
    if (loadedChops < 1 || patterns.empty())
        return;
    // Steps that repeat a chop and shift cost nothing extra, as ChopRenders keeps one entry for
    // both.
    for (const auto& step : selectedPattern().steps)
        renders.want (patternChopIndex (step.chopOffset, loadedChops), step.semitones);
}

RenderResult VarnelProcessor::renderLoop (ChopRenders& renders, double bpm, int loaded) const
{
    if (loaded == 0 || patterns.empty())
        return {};

    const juce::ScopedNoDenormals noDenormals;
    const auto& pattern = selectedPattern();
    // Each hit fades its own copy of the shared render.
    const auto renderChopAt = [&renders] (int chopIndex, float semitones)
    { return juce::AudioBuffer<float> (*renders.get (chopIndex, semitones)); };

    auto buffer = renderPattern (pattern, bpm, vocalRate, loaded, renderChopAt);
    applyPump (buffer, bpm, vocalRate, parameterValue (ParamIDs::pump), 180.0f);
    normaliseToDecibels (buffer, -1.0f);

    RenderResult result;
    result.name = pattern.name;
    result.overview = makePeakOverview (buffer, 400);
    result.buffer = std::make_shared<const juce::AudioBuffer<float>> (std::move (buffer));
    return result;
}

// Shifts of up to 0.01 semitones, either way, count as no move.
bool VarnelProcessor::patternHasPitchMoves() const
{
    if (patterns.empty())
        return false;

    const auto& steps = selectedPattern().steps;
    return std::any_of (steps.begin(), steps.end(), [] (const PatternStep& step) { return std::abs (step.semitones) > 0.01f; });
}
