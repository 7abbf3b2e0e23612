/*
 * Turns an onset frame into a sample range. cutSegment snaps the start, takes the nearest of file
 * end, maximum length and next onset as the limit, shortens it where the level stays low, then
 * snaps the end and applies the minimum length. Frame f corresponds to sample 256 * f throughout.
 */
#include "engine/analysis/Segmentation.h"

#include <algorithm>

namespace
{
constexpr int hop = 256;
constexpr float quietFraction = 0.063f; // of the segment's loudest frame
constexpr int quietFramesToEnd = 3;

bool signChangesAt (const float* x, int n, long long p)
{
    // p is the first sample after the change. The bounds test comes first, so callers may pass
    // positions outside the buffer.
    return p > 0 && p < n
        && ((x[p - 1] <= 0.0f && x[p] > 0.0f) || (x[p - 1] >= 0.0f && x[p] < 0.0f));
}
}

int snapToZeroCrossing (const float* x, int n, int index, int radius)
{
    // The inner max keeps the clamp range valid for an empty buffer.
    const int c = std::clamp (index, 0, std::max (0, n - 1));
    for (long long d = 0; d <= radius; ++d)
    {
        if (signChangesAt (x, n, c - d))
            return (int) (c - d);
        if (signChangesAt (x, n, c + d))
            return (int) (c + d);
    }
    return c;
}

SegmentLimits makeSegmentLimits (const AnalysisSettings& settings, double sampleRate)
{
    return { (long long) (settings.minChopMs * 0.001 * sampleRate),
             (long long) (settings.maxChopMs * 0.001 * sampleRate),
             (int) (0.004 * sampleRate) };
}

std::optional<Segment> cutSegment (const float* x, int n, const std::vector<float>& rms,
                                   const std::vector<int>& onsets, size_t index, const SegmentLimits& limits)
{
    const int frames = (int) rms.size();
    const int o = onsets[index];
    // Starts half a hop ahead of the frame: frame 10 aims at sample 2432 rather than 2560.
    const int start = snapToZeroCrossing (x, n, std::max (0, hop * o - hop / 2), limits.snapRadius);
    const long long next = index + 1 < onsets.size() ? (long long) hop * onsets[index + 1] : (long long) n;
    long long limit = std::min ({ (long long) n, start + limits.maxLength, next });

    float chopMax = 0.0f;
    for (int f = o; f < frames && (long long) hop * f < limit; ++f)
        chopMax = std::max (chopMax, rms[(size_t) f]);

    int quiet = 0;
    // The onset frame and the one after it are not tested, so a slow attack does not count as
    // quiet.
    for (int f = o + 2; f < frames && (long long) hop * f < limit; ++f)
    {
        quiet = rms[(size_t) f] < quietFraction * chopMax ? quiet + 1 : 0;
        if (quiet == quietFramesToEnd)
        {
            // Cuts at the third quiet frame in a row: quiet frames 20, 21 and 22 end the segment
            // near sample 5632.
            limit = (long long) hop * f;
            break;
        }
    }

    long long end = snapToZeroCrossing (x, n, (int) limit, limits.snapRadius);
    // A lengthened end is not snapped again and may pass the next onset; only the buffer's end
    // holds it back.
    if (end - start < limits.minLength)
        end = std::min (start + limits.minLength, (long long) n);
    if (end - start < limits.minLength / 2)
        return std::nullopt;

    return Segment { start, (int) end };
}
