/*
 * Runs the whole analysis in order: peak, spectral features, novelty, onsets, segments, scores,
 * key and final choice. Each stage reads what the earlier ones left, and too short, silent or
 * cancelled input returns early with the result filled so far. Only segment measurement is spread
 * over the pool here, in rounds; cancel checks and the gathering of candidates stay on the calling
 * thread.
 */
#include "engine/analysis/VocalAnalysis.h"

#include "engine/analysis/ChopMeasurement.h"
#include "engine/analysis/ChopSelection.h"
#include "engine/analysis/KeyEstimate.h"
#include "engine/analysis/Onsets.h"
#include "engine/analysis/Segmentation.h"
#include "engine/analysis/AnalysisFeatures.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr int minSamples = 2048;
constexpr float silentPeak = 0.00001f;
constexpr size_t cancelEveryOnsets = 64;
}

AnalysisResult analyseVocal (const juce::AudioBuffer<float>& buffer, double sampleRate,
                             const AnalysisSettings& settings, const CancelCallback& shouldCancel, WorkerPool* workers)
{
    // Stands in when no pool is given, so the code below has a single path.
    WorkerPool callingThreadOnly (0);
    auto& pool = workers != nullptr ? *workers : callingThreadOnly;

    AnalysisResult result;
    const int n = buffer.getNumSamples();
    if (n < minSamples || buffer.getNumChannels() < 1)
        return result;

    const float* x = buffer.getReadPointer (0);
    if (! buffer.hasBeenCleared())
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
        // The larger magnitude of the two extremes: a range of -0.8 to 0.5 gives 0.8.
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

    const auto features = computeSpectralFeatures (x, n, sampleRate, cancelled, &pool);
    // The recorded flag is tested first, so the callback is not polled again after a cancel.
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

    // Onsets between two cancel checks form a batch, and four batches per thread are
    // measured at a time; every check is made on this thread before its batch starts,
    // and the candidates keep their time order.
    std::vector<std::optional<ChopInfo>> measured (onsets.size());
    // Rounded up, so a last partial batch counts: 130 onsets make 3 batches.
    const size_t batches = (onsets.size() + cancelEveryOnsets - 1) / cancelEveryOnsets;
    // The calling thread is counted as well: a pool of 3 gives 16 batches, or up to 1024 onsets,
    // per round.
    const auto batchesAtATime = 4 * ((size_t) pool.size() + 1);
    for (size_t round = 0; round < batches; round += batchesAtATime)
    {
        size_t allowed = round;
        // Polls once per batch. On a cancel the batches already allowed in this round are still
        // measured and kept; if none was allowed, from equals to and the round is empty.
        while (allowed < std::min (batches, round + batchesAtATime) && ! cancelled())
            ++allowed;

        const size_t from = round * cancelEveryOnsets, to = std::min (onsets.size(), allowed * cancelEveryOnsets);
        // Each task writes only its own slot of measured and reads shared data that stays
        // unchanged, so no lock is needed. The loop after it relies on all tasks having finished.
        pool.forEach ((int) (to - from), [&] (int k)
        {
            const auto i = from + (size_t) k;
            const int o = onsets[i];
            // Gets the whole onset list, because the next onset limits the segment. A slot stays
            // empty when the cut or the measurement yields nothing.
            if (const auto segment = cutSegment (x, n, features.rms, onsets, i, limits))
                measured[i] = measureSegment (x, sampleRate, segment->start, segment->end, o, novelty[(size_t) o],
                                              features, gateLevel);
        });
        // Gathers by index and not by completion, so the order does not depend on thread timing.
        for (size_t i = from; i < to; ++i)
            if (measured[i])
                result.candidates.push_back (*measured[i]);

        if (result.cancelled)
            return result;
    }

    // Must run before selectChops, which sorts by the scores written here.
    scoreCandidates (result.candidates, sampleRate);
    // largestRms never returns 0, which makes it a valid divisor for the weights.
    const auto key = estimateKey (result.candidates, largestRms (result.candidates));
    result.keyRoot = key.root;
    result.keyIsMinor = key.minor;
    result.chops = selectChops (result.candidates, sampleRate, settings.maxChops);
    return result;
}
