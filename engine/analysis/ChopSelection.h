#pragma once

#include "engine/common/EngineRecords.h"

#include <vector>

// Up to maxChops chops in pad order: first the best-scoring distinct ones, then, when
// too few are distinct, the best of the remaining ones.
std::vector<ChopInfo> selectChops (const std::vector<ChopInfo>& candidates, double sampleRate, int maxChops);
