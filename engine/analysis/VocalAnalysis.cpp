#include "engine/analysis/VocalAnalysis.h"

#include "engine/analysis/ChopMeasurement.h"
#include "engine/analysis/ChopSelection.h"
#include "engine/analysis/KeyEstimate.h"
#include "engine/analysis/Onsets.h"
#include "engine/analysis/Segmentation.h"
#include "engine/analysis/AnalysisFeatures.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int minSamples = 2048;
constexpr float silentPeak = 0.00001f;
constexpr size_t cancelEveryOnsets = 64;
}

AnalysisResult analyseVocal (const juce::AudioBuffer<float>& buffer, double sampleRate,
                             const AnalysisSettings& settings, const CancelCallback& shouldCancel)
{
    AnalysisResult result;
    const int n = buffer.getNumSamples();
    if (n < minSamples || buffer.getNumChannels() < 1)
        return result;

    const float* x = buffer.getReadPointer (0);
    if (! buffer.hasBeenCleared())
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
        result.peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    }
    if (result.peak < silentPeak)
        return result;

    // Every check point goes through here; a cancel is sticky.
    const CancelCallback cancelled = [&result, &shouldCancel]
    {
        if (shouldCancel && shouldCancel())
            result.cancelled = true;
        return result.cancelled;
    };

    const auto features = computeSpectralFeatures (x, n, sampleRate, cancelled);
    if (result.cancelled || cancelled() || features.numFrames() < 4)
        return result;

    const auto novelty = computeNovelty (features, sampleRate, cancelled);
    if (result.cancelled)
        return result;

    const float gateLevel = onsetGateLevel (settings.gateDb, result.peak);
    const auto onsets = pickOnsets (novelty, features.rms, sampleRate, settings.minGapMs, gateLevel, cancelled);
    if (result.cancelled)
        return result;

    result.onsetCount = (int) onsets.size();
    const auto limits = makeSegmentLimits (settings, sampleRate);

    for (size_t i = 0; i < onsets.size(); ++i)
    {
        if (i % cancelEveryOnsets == 0 && cancelled())
            return result;

        const auto segment = cutSegment (x, n, features.rms, onsets, i, limits);
        if (! segment)
            continue;

        const int o = onsets[i];
        if (auto chop = measureSegment (x, sampleRate, segment->start, segment->end, o, novelty[(size_t) o],
                                        features, gateLevel))
            result.candidates.push_back (*chop);
    }

    scoreCandidates (result.candidates, sampleRate);
    const auto key = estimateKey (result.candidates, largestRms (result.candidates));
    result.keyRoot = key.root;
    result.keyIsMinor = key.minor;
    result.chops = selectChops (result.candidates, sampleRate, settings.maxChops);
    return result;
}
