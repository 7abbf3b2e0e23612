#pragma once

#include "engine/common/EngineRecords.h"

#include <array>
#include <vector>

struct MusicalKey
{
    int root = -1; // 0 = C ... 11 = B; -1 = none
    bool minor = true;
};

// The key whose Krumhansl-Kessler profile best fits a pitch-class histogram; on equal
// fits the earlier of C major, C minor, C# major, ... B minor.
MusicalKey keyFromHistogram (const std::array<float, 12>& bins);

// The key of the clearly pitched candidates (clarity above 0.5), each weighted by
// clarity and relative loudness; none when no candidate counts.
MusicalKey estimateKey (const std::vector<ChopInfo>& candidates, float maxRms);
