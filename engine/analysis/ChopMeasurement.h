#pragma once

#include "engine/common/EngineRecords.h"
#include "engine/analysis/AnalysisFeatures.h"

#include <optional>
#include <vector>

// Root mean square of `count` samples, accumulated in double; 0 for no samples.
float spanRms (const float* x, int count);

// Pitch in Hz (70 Hz to 1 kHz) of k samples by normalised autocorrelation, or 0 when
// unpitched. `clarity` gets the correlation of the chosen lag, or the best correlation
// found when it is too weak to call a pitch.
float detectPitch (const float* y, int k, double sampleRate, float& clarity);

// Loudness, pitch and brightness of the segment [start, end) cut from the onset at
// frame `onsetFrame`; none when it is quieter than half the gate level.
std::optional<ChopInfo> measureSegment (const float* x, double sampleRate, int start, int end, int onsetFrame,
                                        float onsetStrength, const SpectralFeatures& features, float gateLevel);

// The loudest candidate's rms, at least 1e-9.
float largestRms (const std::vector<ChopInfo>& candidates);

// Scores every candidate: clear, loud, sharply attacked chops near 230 ms score
// highest; a centroid above 3500 Hz costs up to 0.35.
void scoreCandidates (std::vector<ChopInfo>& candidates, double sampleRate);
