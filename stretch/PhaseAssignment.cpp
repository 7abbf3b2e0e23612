#include "stretch/PhaseAssignment.h"

#include "stretch/ComplexMath.h"
#include "stretch/LaneVector.h"
#include "stretch/SharedTables.h"
#include "stretch/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
using Complex = std::complex<float>;

// Phase offsets are drawn (uniform in [4 - H, H)) only when the hop factor passes 2.
float drawPhaseOffset (float hopFactor, bool jitter, std::mt19937& random)
{
    if (! jitter)
        return hopFactor;
    const float u = static_cast<float> (random() >> 8) * (1.0f / 16777216.0f);
    return u * (2.0f * hopFactor - 4.0f) + (4.0f - hopFactor);
}

// The value with the predicted energy and the phase of the reference R; a vanishing
// reference falls back to `fallback`.
Complex settleTo (Complex reference, float energy, Complex fallback, const EnergyFloors& floors)
{
    float norm = squaredMagnitude (reference);
    if (norm <= floors.reference)
    {
        reference = fallback;
        norm = squaredMagnitude (reference) + floors.energy;
    }
    return reference * std::sqrt (energy / norm);
}

// Two complex vectors, real and imaginary parts.
struct ComplexLanes
{
    Float8 re, im;
};

inline void multiplyLanes (ComplexLanes& out, const ComplexLanes& a, const ComplexLanes& b)
{
    out = { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}

inline void multiplyConjugateLanes (ComplexLanes& out, const ComplexLanes& a, const ComplexLanes& b)
{
    out = { a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im };
}

// Each lane's four floats at rows[l] (two complex values in a row) as four vectors.
inline void loadWindows (const float* base, const Int32x8& offsets, Float8* columns)
{
    const float* rows[8];
    for (int l = 0; l < 8; ++l)
        rows[l] = base + 2 * offsets[l];
    gatherColumns (rows, columns);
}

// Interpolation of the values v[i], v[i + 1] (re, im, re, im in w) at fraction f.
inline void blendWindow (ComplexLanes& out, const Float8* w, const Float8& f)
{
    out = { w[0] + (w[2] - w[0]) * f, w[1] + (w[3] - w[1]) * f };
}

// Linear interpolation of eight lanes' spectra (lane l at base + 2 offsets[l]) at
// the fractional bins x; positions outside the spectrum read its zero padding.
inline void interpolateLanes (ComplexLanes& out, Float8* window, Float8& f, const float* base, const Int32x8& offsets, const Float8& x,
                              int bins)
{
    Int32x8 index;
    floorLanes (x, f, index, -2, bins);
    loadWindows (base, offsets + index, window);
    blendWindow (out, window, f);
}

constexpr std::size_t ringLength = 32; // steps kept: above the lag of every supported spacing
constexpr std::size_t settleDelay = 2; // steps between a bin's prediction and the settling that reads it last

// The settling steps of the lanes. At step t lane l predicts bin q = t - l lag and
// settles bin j = q - K - settleDelay: everything a bin's settling reads above it
// (bins j + 1 up to j + K) was predicted in earlier steps, so the settling chain
// never waits on the step's own loads; and the outputs of the block before at q were
// settled lag - K - settleDelay steps earlier.
STABWRIGHT_VECTOR_CLONES void settleLaneSteps (const LaneBlock* lanes, std::size_t count, const CarriedState& before, const float* pool,
                                               std::size_t bins, std::size_t K, std::size_t lag, const float* rotations, std::size_t steps)
{
    const auto n = static_cast<int> (bins);
    const auto k = static_cast<int> (K);
    const auto mask = ringLength - 1;

    Int32x8 inputAt, previousAt;
    std::ptrdiff_t previousFromInput[8]; // floats from a lane's input to its previous input
    Float8 hop, spanHop, energyFloor, referenceFloor;
    bool unitHop = true;
    for (std::size_t l = 0; l < 8; ++l)
    {
        const auto& lane = lanes[std::min (l, count - 1)];
        inputAt[l] = static_cast<int> (lane.input);
        previousAt[l] = static_cast<int> (lane.previous);
        previousFromInput[l] = 2 * (static_cast<std::ptrdiff_t> (lane.previous) - static_cast<std::ptrdiff_t> (lane.input));
        hop[l] = lane.hopFactor;
        spanHop[l] = static_cast<float> (K) * lane.hopFactor;
        energyFloor[l] = lane.floors.energy;
        referenceFloor[l] = lane.floors.reference;
        unitHop = unitHop && lane.hopFactor == 1.0f;
    }

    // Rings of the last steps' values, one vector per step; the first steps read
    // entries of steps before 0, which hold zeros.
    ComplexLanes predictedInput[ringLength] {}, below[ringLength] {}, span[ringLength] {}, predictedOutput[ringLength] {},
        settled[ringLength] {};
    Float8 energy[ringLength] {};
    ComplexLanes last {};

    const BinSource padding { -8.0f, 0.0f, {} }; // reads zeros
    for (std::size_t t0 = 0; t0 < steps; t0 += 8)
    {
        // Eight steps of every lane's map entries (copied where they pass an end),
        // as vectors per step: source bin, gain, hop rotation re, im.
        Float8 map[32];
        {
            BinSource edge[8];
            Float8 rows[8];
            for (std::size_t l = 0; l < 8; ++l)
            {
                const auto q = static_cast<long> (t0) - static_cast<long> (l * lag);
                const BinSource* laneMap = lanes[std::min (l, count - 1)].map;
                const BinSource* records = edge;
                if (q >= 0 && q + 8 <= n)
                    records = laneMap + q;
                else
                    for (long s = 0; s < 8; ++s)
                        edge[s] = q + s >= 0 && q + s < n ? laneMap[q + s] : padding;
                for (std::size_t r = 0; r < 4; ++r)
                    load (map[8 * r + l], reinterpret_cast<const float*> (records) + 8 * r);
            }
            for (std::size_t r = 0; r < 4; ++r)
            {
                std::copy (map + 8 * r, map + 8 * r + 8, rows);
                transpose (rows);
                std::copy (rows, rows + 8, map + 8 * r);
            }
        }

        ComplexLanes settledRun[8];
        Float8 energyRun[8];
        for (std::size_t s = 0; s < 8; ++s)
        {
            const auto t = t0 + s;
            const Float8& source = map[4 * s];
            const Float8& gain = map[4 * s + 1];

            // Prediction of bin q: the input and previous input at the source, and
            // the input one and K hops of the bin spacing below it.
            ComplexLanes in, previousIn, lower, spanned;
            Float8 window[8], f;
            // With a hop factor of 1 the positions one and K bins below share the
            // source's index and fraction exactly, except for sources in [0, 0.5).
            if (unitHop && allLanes ((source < 0.0f) | (source >= 0.5f)))
            {
                // Past either end the source reads zeros, and so does all it weights.
                Int32x8 index;
                floorLanes (source, f, index, -2, n);
                // One address per lane: the reads below and K below it, and the
                // previous input's, lie at fixed distances from it.
                const Int32x8 at = inputAt + index;
                const float* spanRows[8];
                const float* previousRows[8];
                for (int l = 0; l < 8; ++l)
                {
                    const float* bin = pool + 2 * at[l];
                    load (window[l], bin - 2);
                    spanRows[l] = bin - 2 * k;
                    previousRows[l] = bin + previousFromInput[l];
                }
                transpose (window); // v[i - 1], v[i], v[i + 1], v[i + 2], re and im
                blendWindow (in, window + 2, f);
                blendWindow (lower, window, f);
                Float8 spanWindow[4], previousWindow[4];
                gatherColumns (spanRows, spanWindow);
                blendWindow (spanned, spanWindow, f);
                gatherColumns (previousRows, previousWindow);
                blendWindow (previousIn, previousWindow, f);
                window[0] = window[2];
                window[1] = window[3];
                window[2] = window[4];
                window[3] = window[5];
            }
            else
            {
                Float8 other[4], fraction;
                interpolateLanes (in, window, f, pool, inputAt, source, n);
                interpolateLanes (previousIn, other, fraction, pool, previousAt, source, n);
                interpolateLanes (lower, other, fraction, pool, inputAt, source - hop, n);
                interpolateLanes (spanned, other, fraction, pool, inputAt, source - spanHop, n);
            }
            const Float8 e0 = window[0] * window[0] + window[1] * window[1];
            const Float8 e1 = window[2] * window[2] + window[3] * window[3];
            const Float8 sourceEnergy = e0 + (e1 - e0) * f;
            const Float8 predictedEnergy = sourceEnergy * (gain < 0.0f ? Float8 {} : gain);

            Float8 old = energy[(t - lag) & mask];
            shiftLanesUp (old, before.energy[t]);
            const Float8 divisor = (predictedEnergy < old ? old : predictedEnergy) + energyFloor;

            ComplexLanes advanced, change;
            multiplyLanes (advanced, previousIn, { map[4 * s + 2], map[4 * s + 3] });
            multiplyConjugateLanes (change, in, advanced);
            multiplyConjugateLanes (below[t & mask], in, lower);
            multiplyConjugateLanes (span[t & mask], in, spanned);
            predictedInput[t & mask] = in;
            energy[t & mask] = predictedEnergy;

            // The block before's settled output at q, a hop on, turned by the change.
            ComplexLanes carried = settled[(t + K + settleDelay - lag) & mask];
            shiftLanesUp (carried.re, before.output[t].real());
            shiftLanesUp (carried.im, before.output[t].imag());
            ComplexLanes rotation, rotated, turned;
            load (rotation.re, rotations + 16 * t);
            load (rotation.im, rotations + 16 * t + 8);
            multiplyLanes (rotated, carried, rotation);
            multiplyLanes (turned, rotated, change);
            predictedOutput[t & mask] = { turned.re / divisor, turned.im / divisor };

            // Settling of bin j = q - K - settleDelay: below from the settled bins
            // j - 1 and j - K, above from the predictions at j + 1 and j + K. Terms
            // from past either end need no test: there the predicted input and energy
            // are zero, so settled outputs below bin 0 and the terms' factors above the
            // last bin are zeros, and a zero term leaves the sum's bits alone.
            const auto at = (t - K - settleDelay) & mask, next = (t - K - settleDelay + 1) & mask, above = (t - settleDelay) & mask;
            ComplexLanes t1, t2, t3, t4;
            multiplyLanes (t1, last, below[at]);
            multiplyLanes (t2, settled[(t - K) & mask], span[at]);
            multiplyConjugateLanes (t3, predictedOutput[next], below[next]);
            multiplyConjugateLanes (t4, predictedOutput[above], span[above]);
            Float8 re = Float8 {} + t1.re, im = Float8 {} + t1.im;
            re += t2.re;
            im += t2.im;
            re += t3.re;
            im += t3.im;
            re += t4.re;
            im += t4.im;
            Float8 norm = re * re + im * im;
            const Int32x8 vanishing = norm <= referenceFloor;
            const ComplexLanes& fallback = predictedInput[at];
            re = vanishing ? fallback.re : re;
            im = vanishing ? fallback.im : im;
            norm = vanishing ? fallback.re * fallback.re + fallback.im * fallback.im + energyFloor : norm;
            const Float8 ratio = energy[at] / norm;
            Float8 scale;
            for (int l = 0; l < 8; ++l)
                scale[l] = std::sqrt (ratio[l]);
            last = { re * scale, im * scale };
            settled[t & mask] = last;
            settledRun[s] = last;
            energyRun[s] = predictedEnergy;
        }

        // The eight steps' outputs back into each lane's bins.
        Float8 re[8], im[8];
        for (std::size_t s = 0; s < 8; ++s)
        {
            re[s] = settledRun[s].re;
            im[s] = settledRun[s].im;
        }
        transpose (re);
        transpose (im);
        transpose (energyRun);
        for (std::size_t l = 0; l < count; ++l)
        {
            const auto q = static_cast<long> (t0) - static_cast<long> (l * lag);
            auto* out = reinterpret_cast<float*> (lanes[l].output + (q - k - static_cast<long> (settleDelay)));
            store (out, __builtin_shufflevector (re[l], im[l], 0, 8, 1, 9, 2, 10, 3, 11));
            store (out + 8, __builtin_shufflevector (re[l], im[l], 4, 12, 5, 13, 6, 14, 7, 15));
            if (lanes[l].energy != nullptr)
                store (lanes[l].energy + q, energyRun[l]);
        }
    }
}
} // namespace

void settleBlock (const BlockSpectra& block, CarriedState state, const SpectralShape& shape, int spacing, std::mt19937& random)
{
    const auto n = shape.bins;
    const auto channels = block.channels;
    const auto stride = block.stride;
    const auto K = static_cast<std::size_t> (spacing);

    if (block.rotate)
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t j = 0; j < n; ++j)
                state.output[c * state.stride + j] = multiply (state.output[c * state.stride + j], shape.hopRotations[j]);

    // Prediction: last block's phase, turned by the input's phase change at the
    // source position, measured against the previous analysis a hop on there.
    for (std::size_t c = 0; c < channels; ++c)
    {
        const Complex* input = block.input + c * stride;
        const Complex* previous = block.previous + c * stride;
        Complex* output = state.output + c * state.stride;
        float* energy = state.energy + c * state.stride;
        Complex* predicted = block.predicted + c * stride;
        for (std::size_t j = 0; j < n; ++j)
        {
            const auto [source, gain, hopRotation] = block.map[j];
            const float old = energy[j];
            const float sourceEnergy = interpolateAt<float> (source, n, [input] (std::size_t i) { return squaredMagnitude (input[i]); });
            predicted[j] = interpolateAt<Complex> (source, n, [input] (std::size_t i) { return input[i]; });
            const Complex previousInput = interpolateAt<Complex> (source, n, [previous] (std::size_t i) { return previous[i]; });
            energy[j] = sourceEnergy * std::max (gain, 0.0f);
            const auto change = multiplyConjugate (predicted[j], multiply (previousInput, hopRotation));
            output[j] = multiply (output[j], change) / (std::max (energy[j], old) + block.floors.energy);
        }
    }

    // Assignment, bin by bin from the bottom, on the channel of the largest predicted
    // energy (the lower one on ties); the others keep their phase difference to it.
    const float H = block.hopFactor;
    const bool jitter = H > 2.0f;
    const auto kf = static_cast<float> (K);
    for (std::size_t j = 0; j < n; ++j)
    {
        std::size_t b = 0;
        for (std::size_t c = 1; c < channels; ++c)
            if (state.energy[c * state.stride + j] > state.energy[b * state.stride + j])
                b = c;

        const Complex* input = block.input + b * stride;
        const Complex* P = block.predicted + b * stride;
        Complex* O = state.output + b * state.stride;
        // The input's phase difference from bin i to the position offset bins below it.
        const auto term = [&] (std::size_t i, float offset)
        {
            return multiplyConjugate (P[i], interpolateAt<Complex> (block.map[i].sourceBin - offset, n,
                                                                    [input] (std::size_t x) { return input[x]; }));
        };

        Complex R;
        if (j >= 1)
        {
            const float F = drawPhaseOffset (H, jitter, random);
            R += multiply (O[j - 1], term (j, F));
            if (j >= K)
                R += multiply (O[j - K], term (j, kf * F));
        }
        if (j + 1 < n)
        {
            const float F = drawPhaseOffset (H, jitter, random);
            R += multiplyConjugate (O[j + 1], term (j + 1, F));
            if (j + K < n)
                R += multiplyConjugate (O[j + K], term (j + K, kf * F));
        }
        O[j] = settleTo (R, state.energy[b * state.stride + j], P[j], block.floors);

        for (std::size_t c = 0; c < channels; ++c)
        {
            if (c == b)
                continue;
            const Complex other = block.predicted[c * stride + j];
            const Complex Z = multiply (O[j], multiplyConjugate (other, P[j]));
            state.output[c * state.stride + j] = settleTo (Z, state.energy[c * state.stride + j], other, block.floors);
        }
    }
}

void LaneSettler::configure (const SpectralShape& shape, int K, std::size_t hopLength)
{
    bins = shape.bins;
    spacing = static_cast<std::size_t> (K);
    lag = spacing + settleDelay + 3; // two steps to spare for the block before's settled output
    paddingLength = 8 * lag + 2 * spacing + 16;
    using Key = std::tuple<std::size_t, std::size_t, std::size_t>;
    const auto* table = shape.hopRotations;
    const auto n = bins, laneLag = lag;
    rotations = &sharedTable<Key, std::vector<float>> ({ shape.fftSize, hopLength, lag }, [table, n, laneLag]
    {
        const auto steps = n + 8 * laneLag + 16;
        std::vector<float> skewed (16 * steps, 0.0f);
        for (std::size_t t = 0; t < steps; ++t)
            for (std::size_t l = 0; l < 8; ++l)
                if (t >= l * laneLag && t - l * laneLag < n)
                {
                    skewed[16 * t + l] = table[t - l * laneLag].real();
                    skewed[16 * t + 8 + l] = table[t - l * laneLag].imag();
                }
        return skewed;
    });
}

void LaneSettler::settle (const LaneBlock* lanes, std::size_t count, const CarriedState& before, const std::complex<float>* pool)
{
    // The last lane settles its last bin at step bins - 1 + K + settleDelay + (count - 1) lag.
    const auto steps = (bins + spacing + settleDelay + (count - 1) * lag + 7) / 8 * 8;
    settleLaneSteps (lanes, count, before, reinterpret_cast<const float*> (pool), bins, spacing, lag, rotations->data(), steps);
}
