/*
 * Turns per-frame flux and level into a novelty curve and picks its peaks as onsets.
 * computeNovelty scales each frame by the maxima around it, which windowMaxima supplies;
 * pickOnsets then filters the curve by shape, local mean, gate level and spacing. Positions are
 * frame indices, 256 samples apart, and the level list must cover every frame of the curve.
 */
#include "engine/analysis/Onsets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int cancelEveryFrames = 1024;
constexpr int hop = 256;

float largestOver (const std::vector<float>& values, int from, int to)
{
    float largest = 0.0f;
    for (int i = from; i <= to; ++i)
        largest = std::max (largest, values[(size_t) i]);
    return largest;
}
}

// Keeps a queue of indices whose values fall from head to back, so the head is the window's
// maximum. Each index is pushed and dropped at most once, which makes the cost linear whatever the
// radius. For {1, 3, 2} and radius 1, index 1 pushes out index 0 and then stays the head, giving
// 3, 3, 3. The radius must not be negative.
std::vector<float> windowMaxima (const std::vector<float>& values, int radius)
{
    // Only values above 0 count, as when a maximum starts from 0 (a NaN never wins).
    const auto counted = [&values] (int i) { return values[(size_t) i] > 0.0f ? values[(size_t) i] : 0.0f; };
    const int n = (int) values.size();
    std::vector<float> maxima ((size_t) n);
    std::vector<int> candidates; // indices in the window whose values decrease; from `head` on
    candidates.reserve ((size_t) n);
    size_t head = 0;

    for (int j = 0, next = 0; j < n; ++j)
    {
        for (const auto last = std::min ((long long) j + radius, (long long) n - 1); next <= last; ++next)
        {
            // An equal older value goes too: the newer one stays in the window longer.
            while (candidates.size() > head && counted (candidates.back()) <= counted (next))
                candidates.pop_back();
            candidates.push_back (next);
        }
        while (candidates[head] < j - radius)
            ++head;
        maxima[(size_t) j] = counted (candidates[head]);
    }
    return maxima;
}

std::vector<float> computeNovelty (const SpectralFeatures& features, double sampleRate, const CancelCallback& cancel)
{
    const auto& flux = features.flux;
    const auto& rms = features.rms;
    const int frames = features.numFrames();

    // The floors keep the divisions below from dividing by 0 on silent input.
    const float maxFlux = std::max (1e-9f, largestOver (flux, 0, frames - 1));
    const float maxRms = std::max (1e-9f, largestOver (rms, 0, frames - 1));
    // Frames on each side of the window: at 44.1 kHz 0.4 s gives 68.
    const int g = std::max (2, (int) (0.4 * sampleRate / hop));

    const auto localFluxes = windowMaxima (flux, g), localLevels = windowMaxima (rms, g);
    std::vector<float> novelty ((size_t) frames, 0.0f);
    for (int j = 0; j < frames; ++j)
    {
        if (j % cancelEveryFrames == 0 && cancel && cancel())
            return {};

        const float localFlux = localFluxes[(size_t) j];
        const float localRms = localLevels[(size_t) j];
        const float rise = j >= 2 ? std::max (0.0f, rms[(size_t) j] - rms[(size_t) j - 2]) : 0.0f;

        // A rise over two frames of half the local level already counts in full: 0.2 against 0.4
        // gives 1, 0.1 gives 0.5. The floor of a tenth of the overall maximum keeps tiny changes
        // in quiet passages from scoring high.
        const float loudness = std::min (1.0f, 2.0f * rise / std::max (0.1f * maxRms, localRms));
        novelty[(size_t) j] = 0.5f * (loudness + flux[(size_t) j] / std::max (0.1f * maxFlux, localFlux));
    }
    return novelty;
}

float onsetGateLevel (float gateDb, float peak)
{
    // A gate of -20 dB gives a tenth of the peak.
    return gateDb > -100.0f ? std::pow (10.0f, gateDb * 0.05f) * peak : 0.0f;
}

std::vector<int> pickOnsets (const std::vector<float>& novelty, const std::vector<float>& rms, double sampleRate,
                             float minGapMs, float gateLevel, const CancelCallback& cancel)
{
    const int frames = (int) novelty.size();
    const int w = std::max (2, (int) (0.7 * sampleRate / hop));
    const int minGap = std::max (1, (int) (minGapMs * 0.001 * sampleRate / hop));

    std::vector<int> onsets;
    // The bounds leave two neighbours on each side, so fewer than five frames give no onset.
    for (int k = 2; k <= frames - 3; ++k)
    {
        if (k % cancelEveryFrames == 0 && cancel && cancel())
            return {};

        const float value = novelty[(size_t) k];
        // Equal neighbours pass, so several frames of a plateau can get here; the spacing test
        // below keeps the first of those closer than minGap.
        if (value < novelty[(size_t) k - 1] || value < novelty[(size_t) k + 1]
            || value < novelty[(size_t) k - 2] || value < novelty[(size_t) k + 2])
            continue;

        const int from = std::max (0, k - w), to = (int) std::min ((long long) k + w / 4, (long long) frames - 1);
        double sum = 0.0;
        for (int i = from; i <= to; ++i)
            sum += novelty[(size_t) i];
        // The mean reaches further back than ahead and includes the peak itself; with a mean of
        // 0.2 the peak needs 0.35.
        if (value < 1.5 * (sum / (to - from + 1)) + 0.05)
            continue;

        // Looks at up to six frames from the peak on, as the level may still be rising there.
        if (largestOver (rms, k, std::min (k + 6, frames) - 1) < gateLevel)
            continue;

        if (! onsets.empty() && k - onsets.back() < minGap)
        {
            // Of two peaks too close together the higher stays. Moving the last onset later only
            // widens its distance to the one before.
            if (value > novelty[(size_t) onsets.back()])
                onsets.back() = k;
            continue;
        }
        onsets.push_back (k);
    }
    return onsets;
}
