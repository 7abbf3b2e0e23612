/*
 * Measures candidate chops of a vocal and ranks them. For each segment, the loudness just after
 * the onset decides whether it is kept; pitch, clarity and brightness are then added from the
 * samples and the precomputed spectral frames. Scoring is a separate, later pass over the whole
 * list, because loudness is judged relative to the loudest candidate.
 */
#include "engine/analysis/ChopMeasurement.h"

#include "stretch/VectorClones.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int minPitchSamples = 512;
constexpr int maxPitchWindow = 2048;
constexpr float pitchedCorrelation = 0.3f;
constexpr float firstPeakFraction = 0.85f;

// Sum of a[i] * b[i]: products in float, sums in double, over sixteen partial sums so
// the loop vectorises and is not held up by the latency of each addition.
STABWRIGHT_VECTOR_CLONES double lagProduct (const float* a, const float* b, int count)
{
    constexpr int lanes = 16;
    double sums[lanes] {};
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += (double) (a[i + lane] * b[i + lane]);
    for (; i < count; ++i)
        sums[0] += (double) (a[i] * b[i]);
    double total = 0.0;
    for (const double sum : sums)
        total += sum;
    return total;
}

float pitchToMidi (float hz)
{
    // 440 Hz gives 69 and 220 Hz gives 57; -1 marks a chop without a pitch.
    return hz > 0.0f ? 12.0f * std::log2 (hz / 440.0f) + 69.0f : -1.0f;
}

// Mean feature centroid of the frames that lie 40 to 110 ms after the onset and end
// inside the chop; for a short chop, the centroid of the frame two after the onset.
float chopCentroid (const SpectralFeatures& features, double sampleRate, int onsetFrame, int end)
{
    const int frames = features.numFrames();
    const auto hop = (double) features.hop;
    // At 48000 Hz with a hop of 256, the range runs from 8 to 21 frames after the onset. The
    // features must hold at least one frame, as the fallback below indexes the list too.
    const int lo = onsetFrame + juce::roundToInt (0.04 * sampleRate / hop);
    const int hi = std::min ({ onsetFrame + juce::roundToInt (0.11 * sampleRate / hop), frames - 1,
                               (end - features.frameSize) / features.hop });

    if (lo > hi)
        return features.centroid[(size_t) std::min (onsetFrame + 2, frames - 1)];

    double sum = 0.0;
    for (int f = lo; f <= hi; ++f)
        sum += features.centroid[(size_t) f];
    return (float) (sum / (hi - lo + 1));
}
}

float spanRms (const float* x, int count)
{
    if (count <= 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) x[i] * (double) x[i];
    return (float) std::sqrt (sum / count);
}

float detectPitch (const float* y, int k, double sampleRate, float& clarity)
{
    clarity = 0.0f;
    if (k < minPitchSamples)
        return 0.0f;

    const int minLag = std::max (2, (int) (sampleRate / 1000.0));
    // Lags span periods from 1000 Hz down to 70 Hz, which is 48 to 685 samples at 48000 Hz.
    // Capping at k / 2 keeps at least half the window overlapping at the longest lag, so a short
    // window cannot find low pitches.
    const int maxLag = std::min ((int) (sampleRate / 70.0), k / 2);
    if (maxLag <= minLag)
        return 0.0f;

    double sum = 0.0;
    for (int i = 0; i < k; ++i)
        sum += y[i];
    // A constant offset would correlate with itself at every lag and hide the period, so it is
    // removed first.
    const double mean = sum / k;

    // z and the running sum of its squares, from which each lag's denominator
    // follows without another pass.
    std::vector<float> z ((size_t) k);
    std::vector<double> squares ((size_t) k + 1, 0.0);
    for (int i = 0; i < k; ++i)
    {
        z[(size_t) i] = (float) (y[i] - mean);
        // Entry i holds the energy of the first i samples, so any stretch's energy is one
        // subtraction.
        squares[(size_t) i + 1] = squares[(size_t) i] + (double) (z[(size_t) i] * z[(size_t) i]);
    }

    const double energy = squares[(size_t) k];
    if (energy < 1e-9)
        return 0.0f;

    std::vector<float> r ((size_t) (maxLag + 1), 0.0f);
    float best = 0.0f;
    for (int t = minLag; t <= maxLag; ++t)
    {
        const int count = k - t;
        // Adds the energy of the first count samples to that of the last count samples, the two
        // stretches being compared. As 2ab never exceeds a² + b², the ratio stays within -1 to 1
        // apart from rounding, and a perfect repeat gives 1.
        const double denominator = squares[(size_t) count] + (energy - squares[(size_t) t]);
        const double numerator = lagProduct (z.data(), z.data() + t, count);
        r[(size_t) t] = denominator > 0.0 ? (float) (2.0 * numerator / denominator) : 0.0f;
        best = std::max (best, r[(size_t) t]);
    }

    if (best < pitchedCorrelation)
    {
        // The weak correlation is still reported, so the caller can compare windows and score the
        // chop even without a pitch.
        clarity = best;
        return 0.0f;
    }

    for (int t = minLag + 1; t <= maxLag - 1; ++t)
    {
        const float a = r[(size_t) t - 1], b = r[(size_t) t], c = r[(size_t) t + 1];
        // Multiples of the true period correlate about as well, so the shortest lag with a peak
        // near the best wins, which avoids answers an octave low. With a best of 0.9, a peak needs
        // at least 0.765. On a flat top the first lag is taken.
        if (b < firstPeakFraction * best || b <= a || b < c)
            continue;

        // Fits a parabola through the three points to place the peak between lags. For 0.8, 0.9
        // and 0.7, d is -0.3 and the offset -0.17, so lag 100 becomes 99.83. A nearly flat curve
        // keeps the whole lag.
        const float d = a - 2.0f * b + c;
        const float offset = std::abs (d) > 1e-6f ? std::clamp (0.5f * (a - c) / d, -0.5f, 0.5f) : 0.0f;
        clarity = std::clamp (b, 0.0f, 1.0f);
        return (float) (sampleRate / ((double) t + offset));
    }
    // Reached when no inner lag qualifies, for example when the correlation is highest at an end
    // of the range; clarity is then still 0.
    return 0.0f;
}

std::optional<ChopInfo> measureSegment (const float* x, double sampleRate, int start, int end, int onsetFrame,
                                        float onsetStrength, const SpectralFeatures& features, float gateLevel)
{
    // Skips the first 25 ms after the start, but stays inside the chop. Loudness then covers at
    // most 200 ms from there.
    const int s = std::min (start + (int) (0.025 * sampleRate), end - 1);
    const int m = std::min ((int) (0.2 * sampleRate), end - s);
    const float rms = spanRms (x + s, m);
    if (rms < 0.5f * gateLevel)
        return std::nullopt;

    ChopInfo chop;
    chop.start = start;
    chop.end = end;
    chop.onsetStrength = onsetStrength;
    chop.rms = rms;

    // Takes the longer of 80 ms and 2048 samples, limited to the m samples measured above. At
    // 48000 Hz that is 3840 samples, if the chop is long enough.
    const int firstLength = std::max (std::min ((int) (0.08 * sampleRate), m), std::min (m, maxPitchWindow));
    chop.pitchHz = detectPitch (x + s, firstLength, sampleRate, chop.pitchClarity);

    // A later window, past the attack, replaces the first only when strictly clearer.
    const int s2 = std::min (s + (int) (0.06 * sampleRate), end - 512);
    // Stopping 512 samples before the end leaves detectPitch its minimum length. In a short chop
    // s2 does not pass s, and the first result stands.
    if (s2 > s)
    {
        float clarity2 = 0.0f;
        const float pitch2 = detectPitch (x + s2, std::min (end - s2, maxPitchWindow), sampleRate, clarity2);
        if (clarity2 > chop.pitchClarity)
        {
            chop.pitchHz = pitch2;
            chop.pitchClarity = clarity2;
        }
    }

    chop.midiNote = pitchToMidi (chop.pitchHz);
    chop.centroidHz = chopCentroid (features, sampleRate, onsetFrame, end);
    return chop;
}

float largestRms (const std::vector<ChopInfo>& candidates)
{
    // The small floor keeps the division in scoreCandidates defined when all candidates are
    // silent.
    float largest = 1e-9f;
    for (const auto& chop : candidates)
        largest = std::max (largest, chop.rms);
    return largest;
}

void scoreCandidates (std::vector<ChopInfo>& candidates, double sampleRate)
{
    const float maxRms = largestRms (candidates);
    for (auto& chop : candidates)
    {
        // The square root softens differences: a chop at a quarter of the largest RMS still gets
        // 0.5.
        const float loudness = std::sqrt (chop.rms / maxRms);
        const auto lengthMs = (float) ((chop.end - chop.start) * 1000.0 / sampleRate);
        // 230 ms is ideal; 355 ms misses by 0.5, and 480 ms or more by the full 1.
        const float lengthMiss = std::clamp (std::abs (lengthMs - 230.0f) / 250.0f, 0.0f, 1.0f);
        const float harshness = chop.centroidHz > 3500.0f
                                    ? std::clamp ((chop.centroidHz - 3500.0f) / 2500.0f, 0.0f, 1.0f)
                                    : 0.0f;
        // The four positive weights sum to 1, and harshness is subtracted on top, so a score can
        // be negative. A centroid of 4750 Hz is half harsh and costs 0.175.
        chop.score = 0.36f * chop.pitchClarity + 0.32f * loudness + 0.17f * chop.onsetStrength
                   + 0.15f * (1.0f - lengthMiss) - 0.35f * harshness;
    }
}
