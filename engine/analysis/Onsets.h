#pragma once

#include "engine/analysis/AnalysisFeatures.h"

#include <vector>

// For every index j, the largest value above 0 over j - radius to j + radius (clipped
// to the list), or 0 when there is none.
std::vector<float> windowMaxima (const std::vector<float>& values, int radius);

// Novelty of every frame, 0 to 1: half the local loudness rise, half the local flux.
// `cancel` is polled before every 1024th frame; once it returns true the curve comes
// back empty.
std::vector<float> computeNovelty (const SpectralFeatures& features, double sampleRate, const CancelCallback& cancel);

// The level below which a frame is too quiet to start a chop: gateDb below the peak,
// or 0 when the gate is off (-100 dB or lower).
float onsetGateLevel (float gateDb, float peak);

// Frames of the novelty peaks that stand out from their surroundings and are loud
// enough, at least minGapMs apart, ascending. `cancel` is polled before every 1024th
// candidate frame; once it returns true the list comes back empty.
std::vector<int> pickOnsets (const std::vector<float>& novelty, const std::vector<float>& rms, double sampleRate,
                             float minGapMs, float gateLevel, const CancelCallback& cancel);
