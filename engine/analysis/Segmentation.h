#pragma once

#include "engine/analysis/AnalysisSettings.h"

#include <optional>
#include <vector>

// The nearest position within `radius` of `index` (clamped into the buffer) where the
// sign changes; the earlier one at equal distance; the clamped index when none.
int snapToZeroCrossing (const float* x, int n, int index, int radius);

// Sample lengths of the segmentation, derived once per analysis.
struct SegmentLimits
{
    long long minLength = 0;
    long long maxLength = 0;
    int snapRadius = 0;
};

SegmentLimits makeSegmentLimits (const AnalysisSettings& settings, double sampleRate);

struct Segment
{
    int start = 0;
    int end = 0; // exclusive
};

// Cuts the segment that starts at onsets[index]: up to the next onset or the longest
// chop, trimmed after three quiet frames, with both ends on zero crossings. None when
// fewer than half the shortest chop remain.
std::optional<Segment> cutSegment (const float* x, int n, const std::vector<float>& rms,
                                   const std::vector<int>& onsets, size_t index, const SegmentLimits& limits);
