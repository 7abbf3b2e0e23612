/*
 * Ranks the candidates by score and fills at most maxChops places in two passes over that ranking.
 * The first pass takes a chop only if it resembles none already taken; the second fills the places
 * left with the ones passed over. Fill-ins therefore follow the distinct chops even when they
 * score higher.
 */
#include "engine/analysis/ChopSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Two pitched chops of nearly the same note and length, starting close together.
bool resembles (const ChopInfo& a, const ChopInfo& b, int lengthTolerance, int startTolerance)
{
    // A negative midiNote resembles nothing, so the first pass takes such a chop whatever has been
    // chosen before it.
    return a.midiNote >= 0.0f && b.midiNote >= 0.0f
        && std::abs (a.midiNote - b.midiNote) < 0.6f
        && std::abs ((long long) (a.end - a.start) - (b.end - b.start)) < lengthTolerance
        && std::abs ((long long) a.start - b.start) < startTolerance;
}
}

std::vector<ChopInfo> selectChops (const std::vector<ChopInfo>& candidates, double sampleRate, int maxChops)
{
    auto sorted = candidates;
    // Stable, so equal scores keep time order and the result is reproducible.
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const ChopInfo& a, const ChopInfo& b) { return a.score > b.score; });

    const int lengthTolerance = (int) (0.03 * sampleRate);
    const int startTolerance = (int) (0.5 * sampleRate);
    // Clamped before the cast, since a negative maxChops would become a huge size_t.
    const auto limit = (size_t) std::max (0, maxChops);
    std::vector<ChopInfo> chosen;

    for (const auto& candidate : sorted)
    {
        if (chosen.size() >= limit)
            break;
        const auto similar = [&] (const ChopInfo& c) { return resembles (candidate, c, lengthTolerance, startTolerance); };
        if (std::none_of (chosen.begin(), chosen.end(), similar))
            chosen.push_back (candidate);
    }

    for (const auto& candidate : sorted)
    {
        if (chosen.size() >= limit)
            break;
        // The start stands for the chop's identity, so nothing taken in the first pass is added
        // twice.
        const auto sameStart = [&] (const ChopInfo& c) { return c.start == candidate.start; };
        if (std::none_of (chosen.begin(), chosen.end(), sameStart))
            chosen.push_back (candidate);
    }
    return chosen;
}
