// The frequency-mapping half of a stretcher block: energies, their envelope, the
// peaks and the bin map.

#include "stretch/PhaseProcessing.h"

#include "stretch/ComplexMath.h"
#include "stretch/LaneVector.h"
#include "stretch/VectorClones.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace
{
using Complex = std::complex<float>;

// ceil or trunc of a bin position, limited to [0, limit]; NaN gives 0.
std::size_t boundedBin (float position, std::size_t limit)
{
    if (! (position > 0.0f))
        return 0;
    return position >= static_cast<float> (limit) ? limit : static_cast<std::size_t> (position);
}

// One one-pole pass over up to eight envelopes at once. Each envelope's pass runs
// over at(i) = values[i], or values[n - 1 - i] backward, as smoothingLanes chunks
// of m = n / 8 filtered side by side from 0, and each chunk then gains the carry
// of the chunk before it, decayed by decay[k] = (1 - a)^(k+1); the n - 8m entries
// after the chunks follow one by one. The scratch holds envelope e's at(l m + k) as
// lane l of vector e m + k.
STABWRIGHT_VECTOR_CLONES void onePolePass (float* const* envelopes, std::size_t count, std::size_t n, float a, const float* decay,
                                           bool backward, float* carries, float* scratch)
{
    const auto m = n / smoothingLanes;
    const auto at = [n, backward] (float* values, std::size_t i) -> float& { return values[backward ? n - 1 - i : i]; };

    // Into chunk order: eight entries of every chunk per transpose.
    for (std::size_t e = 0; e < count; ++e)
    {
        float* chunk = scratch + e * m * 8;
        std::size_t k = 0;
        for (; k + 8 <= m; k += 8)
        {
            Float8 rows[8];
            for (std::size_t l = 0; l < smoothingLanes; ++l)
            {
                if (backward)
                {
                    load (rows[l], envelopes[e] + n - 8 - l * m - k);
                    rows[l] = __builtin_shufflevector (rows[l], rows[l], 7, 6, 5, 4, 3, 2, 1, 0);
                }
                else
                {
                    load (rows[l], envelopes[e] + l * m + k);
                }
            }
            transpose (rows);
            for (std::size_t r = 0; r < 8; ++r)
                store (chunk + (k + r) * 8, rows[r]);
        }
        for (; k < m; ++k)
            for (std::size_t l = 0; l < smoothingLanes; ++l)
                chunk[k * 8 + l] = at (envelopes[e], l * m + k);
    }

    // The chunks of every envelope side by side.
    Float8 state[smoothingLanes];
    for (std::size_t e = 0; e < count; ++e)
        state[e] = Float8 { carries[e] };
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t e = 0; e < count; ++e)
        {
            Float8 v;
            load (v, scratch + (e * m + k) * 8);
            state[e] += (v - state[e]) * a;
            store (scratch + (e * m + k) * 8, state[e]);
        }

    for (std::size_t e = 0; e < count; ++e)
    {
        float* chunk = scratch + e * m * 8;
        float* values = envelopes[e];
        if (m > 0)
        {
            // Each chunk's carry is the previous chunk's last entry after its own carry.
            const float* last = chunk + (m - 1) * 8;
            Float8 before {};
            for (std::size_t l = 1; l < smoothingLanes; ++l)
                before[l] = l == 1 ? last[0] : last[l - 1] + decay[m - 1] * before[l - 1];
            const Int32x8 firstChunk = Int32x8 { -1 };
            for (std::size_t k = 0; k < m; ++k)
            {
                Float8 v;
                load (v, chunk + k * 8);
                store (chunk + k * 8, firstChunk ? v : v + decay[k] * before);
            }
        }

        std::size_t k = 0;
        for (; k + 8 <= m; k += 8)
        {
            Float8 rows[8];
            for (std::size_t r = 0; r < 8; ++r)
                load (rows[r], chunk + (k + r) * 8);
            transpose (rows);
            for (std::size_t l = 0; l < smoothingLanes; ++l)
            {
                if (backward)
                    store (values + n - 8 - l * m - k, __builtin_shufflevector (rows[l], rows[l], 7, 6, 5, 4, 3, 2, 1, 0));
                else
                    store (values + l * m + k, rows[l]);
            }
        }
        for (; k < m; ++k)
            for (std::size_t l = 0; l < smoothingLanes; ++l)
                at (values, l * m + k) = chunk[k * 8 + l];

        float b = m > 0 ? at (values, smoothingLanes * m - 1) : carries[e];
        for (std::size_t i = smoothingLanes * m; i < n; ++i)
        {
            b += (at (values, i) - b) * a;
            at (values, i) = b;
        }
        carries[e] = b;
    }
}

float mapFrequency (float v, const Transposition& transposition)
{
    return v <= transposition.harmonicLimit ? transposition.pitchRatio * v
                                            : v + transposition.harmonicLimit * (transposition.pitchRatio - 1.0f);
}

// Writes value into dest[from, to), eight at a time: up to seven entries past `to`
// change too. Runs are written in ascending order, so those belong to later runs,
// which overwrite them.
inline void fillRun (float* dest, std::size_t from, std::size_t to, float value)
{
    const Float8 v = { value, value, value, value, value, value, value, value };
    for (auto i = from; i < to; i += 8)
        store (dest + i, v);
}

// The parameters of the bin map per bin, run by run (see evaluateBinMap).
STABWRIGHT_VECTOR_CLONES void fillRegions (const PeakPair* peaks, std::size_t count, const SpectralShape& shape, float* regions)
{
    const auto bins = shape.bins;
    const auto stride = bins + 8;
    float* from = regions;
    float* span = regions + stride;
    float* shift = regions + 2 * stride;
    float* rise = regions + 3 * stride;
    float* turnRe = regions + 4 * stride;
    float* turnIm = regions + 5 * stride;
    const auto shiftOf = [] (const PeakPair& p) { return p.inputBin - p.outputBin; };
    const auto run = [=] (std::size_t first, std::size_t end, float offset, float length, float d, float change)
    {
        fillRun (from, first, end, offset);
        fillRun (span, first, end, length);
        fillRun (shift, first, end, d);
        fillRun (rise, first, end, change);
    };

    // Below the first peak the shift is the first peak's; between peaks it follows
    // a smoothstep; from the truncated last position on it is the last peak's, so
    // the bin just below a fractional position is written again.
    run (0, boundedBin (std::ceil (peaks[0].outputBin), bins), 0.0f, 1.0f, shiftOf (peaks[0]), 0.0f);
    for (std::size_t k = 0; k + 1 < count; ++k)
    {
        const auto& a = peaks[k];
        const auto& b = peaks[k + 1];
        const float da = shiftOf (a), db = shiftOf (b);
        run (boundedBin (std::ceil (a.outputBin), bins), boundedBin (std::ceil (b.outputBin), bins), a.outputBin, b.outputBin - a.outputBin,
             da, db - da);
    }
    run (boundedBin (std::trunc (peaks[count - 1].outputBin), bins), bins, 0.0f, 1.0f, shiftOf (peaks[count - 1]), 0.0f);

    // The phase advance of every bin follows the shift of its nearest peak, not the
    // smooth map between peaks: all bins of a partial's lobe then advance at the
    // partial's shifted frequency, and the partial keeps its pitch exactly. Bins
    // from the midpoint to the next peak on belong to the next peak; the rotation is
    // found only for peaks some bin belongs to.
    std::size_t first = 0;
    for (std::size_t k = 0; k < count && first < bins; ++k)
    {
        const auto end = k + 1 < count ? boundedBin (std::ceil (0.5f * (peaks[k].outputBin + peaks[k + 1].outputBin)), bins) : bins;
        if (end <= first)
            continue;
        const auto turn = rotationByTurns (static_cast<double> (shiftOf (peaks[k])) * shape.turnsPerBin);
        fillRun (turnRe, first, end, turn.real());
        fillRun (turnIm, first, end, turn.imag());
        first = end;
    }
}

// Per bin from the regions' parameters: w = (j - from) / span, the source
// j + shift + rise (3 - 2w) w^2 and its slope 1 + 6 w (1 - w) rise / span (a region
// of constant shift has from 0, span 1 and rise 0); and the hop rotation, the
// bin's own times its region's.
STABWRIGHT_VECTOR_CLONES void evaluateBinMap (const float* regions, const Complex* hopRotations, std::size_t bins, BinSource* map)
{
    const auto stride = bins + 8;
    const auto evaluate = [regions, stride, hopRotations] (std::size_t j, float& source, float& gain, Complex& rotation)
    {
        const float x = static_cast<float> (j);
        const float w = (x - regions[j]) / regions[stride + j];
        source = x + regions[2 * stride + j] + regions[3 * stride + j] * (3.0f - 2.0f * w) * w * w;
        gain = 1.0f + 6.0f * w * (1.0f - w) * regions[3 * stride + j] / regions[stride + j];
        rotation = multiply (hopRotations[j], { regions[4 * stride + j], regions[5 * stride + j] });
    };

    std::size_t j = 0;
    for (; j + 8 <= bins; j += 8)
    {
        Float8 from, span, shift, rise, turnRe, turnIm, first, second;
        load (from, regions + j);
        load (span, regions + stride + j);
        load (shift, regions + 2 * stride + j);
        load (rise, regions + 3 * stride + j);
        load (turnRe, regions + 4 * stride + j);
        load (turnIm, regions + 5 * stride + j);
        const auto x = static_cast<float> (j);
        const Float8 bin = Float8 { x, x, x, x, x, x, x, x } + Float8 { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f };
        const Float8 w = (bin - from) / span;

        // Columns source, gain, rotation re, im, turned into eight records.
        Float8 column[8] {};
        column[0] = bin + shift + rise * (3.0f - 2.0f * w) * w * w;
        column[1] = 1.0f + 6.0f * w * (1.0f - w) * rise / span;
        load (first, reinterpret_cast<const float*> (hopRotations + j));
        load (second, reinterpret_cast<const float*> (hopRotations + j + 4));
        const Float8 re = __builtin_shufflevector (first, second, 0, 2, 4, 6, 8, 10, 12, 14);
        const Float8 im = __builtin_shufflevector (first, second, 1, 3, 5, 7, 9, 11, 13, 15);
        column[2] = re * turnRe - im * turnIm;
        column[3] = re * turnIm + im * turnRe;
        transpose (column);
        auto* out = reinterpret_cast<float*> (map + j);
        for (std::size_t l = 0; l < 8; l += 2)
            store (out + 4 * l, __builtin_shufflevector (column[l], column[l + 1], 0, 1, 2, 3, 8, 9, 10, 11));
    }
    for (; j < bins; ++j)
        evaluate (j, map[j].sourceBin, map[j].gain, map[j].hopRotation);
}

using Doubles = double __attribute__ ((vector_size (32)));
using DoubleMask = std::int64_t __attribute__ ((vector_size (32)));

// atan2 (y, x) lane by lane in double, within 1e-12 of the true angle where x and y
// are not both 0: the angle of the smaller over the larger magnitude, reduced to
// |t| <= tan(pi/8) and taken from the series of atan (t) / t, then moved to the
// octant and quadrant.
inline void fastAtan2 (const Doubles& y, const Doubles& x, Doubles& angle)
{
    constexpr double pi = 3.14159265358979323846;
    const Doubles zero {};
    const Doubles ax = x < zero ? -x : x, ay = y < zero ? -y : y;
    const DoubleMask steep = ay > ax;
    const Doubles r = (steep ? ax : ay) / (steep ? ay : ax);
    const DoubleMask wide = r > 0.41421356237309503; // tan(pi/8)
    const Doubles t = wide ? (r - 1.0) / (r + 1.0) : r;
    const Doubles t2 = t * t;
    Doubles series = zero;
    for (int n = 13; n >= 0; --n) // 1/(2n + 1) with alternating signs; |t|^28 / 29 < 1e-12
        series = series * t2 + (n % 2 == 0 ? 1.0 : -1.0) / (2 * n + 1);
    angle = (wide ? zero + pi / 4 : zero) + t * series;
    angle = steep ? pi / 2 - angle : angle;
    angle = x < zero ? pi - angle : angle;
    const DoubleMask negative = y < zero;
    const DoubleMask negativeZero = (y == zero) & (reinterpret_cast<const DoubleMask&> (y) < 0);
    angle = negative | negativeZero ? -angle : angle;
}

} // namespace

STABWRIGHT_VECTOR_CLONES void estimatePeakBins (const float* strongest, const float* turnRe, const float* turnIm, std::size_t count,
                                                double radiansPerBin, float* estimates)
{
    // The float atan2 of the library is within 1.5 units in the last place of the
    // true angle; any angle within four such units of the double one rounds the
    // estimate the same way unless the estimate lies near a rounding boundary (or
    // the turn is zero: 0 / 0), where the library's own value decides.
    using Int32x4 = std::int32_t __attribute__ ((vector_size (16)));
    const Float4 missing { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    for (std::size_t k = 0; k < count; k += 8)
    {
        Float8 re8, im8, bin8, result;
        load (re8, turnRe + k);
        load (im8, turnIm + k);
        load (bin8, strongest + k);
        for (int half = 0; half < 2; ++half)
        {
            const auto quad = [half] (const Float8& v)
            { return half == 0 ? __builtin_shufflevector (v, v, 0, 1, 2, 3) : __builtin_shufflevector (v, v, 4, 5, 6, 7); };
            const Doubles re = __builtin_convertvector (quad (re8), Doubles), im = __builtin_convertvector (quad (im8), Doubles);
            const Doubles bin = __builtin_convertvector (quad (bin8), Doubles);
            Doubles angle;
            fastAtan2 (im, re, angle);
            const Doubles margin = (angle < 0.0 ? -angle : angle) * 0x1p-21 + 1e-12;
            const Float4 low = __builtin_convertvector (bin + (angle - margin) / radiansPerBin, Float4);
            const Float4 high = __builtin_convertvector (bin + (angle + margin) / radiansPerBin, Float4);
            const Int32x4 same = low == high;
            const Float4 estimate = same ? low : missing;
            for (int l = 0; l < 4; ++l)
                result[4 * half + l] = estimate[l];
        }
        store (estimates + k, result);
    }
    for (std::size_t k = 0; k < count; ++k)
        if (estimates[k] != estimates[k])
            estimates[k] = static_cast<float> (static_cast<double> (strongest[k]) + std::atan2 (turnIm[k], turnRe[k]) / radiansPerBin);
}

namespace
{
// The bins whose energy lies above the envelope as bits, 64 to a word, with a zero
// word after the last.
void markAbove (const float* summed, const float* envelope, std::size_t bins, std::uint64_t* bits)
{
    const auto words = (bins + 63) / 64;
    for (std::size_t w = 0; w < words; ++w)
    {
        std::uint64_t word = 0;
        const auto base = w * 64, count = std::min<std::size_t> (64, bins - base);
        for (std::size_t b = 0; b < count; ++b)
            word |= static_cast<std::uint64_t> (summed[base + b] > envelope[base + b]) << b;
        bits[w] = word;
    }
    bits[words] = 0;
}

// The first bin from j on whose bit is `set`; bins when there is none.
std::size_t nextBit (const std::uint64_t* bits, std::size_t j, std::size_t bins, bool set)
{
    const auto words = (bins + 63) / 64;
    auto w = j / 64;
    auto word = (set ? bits[w] : ~bits[w]) & (~std::uint64_t {} << (j % 64));
    while (word == 0)
    {
        if (++w >= words)
            return bins;
        word = set ? bits[w] : ~bits[w];
    }
    return std::min (bins, w * 64 + static_cast<std::size_t> (__builtin_ctzll (word)));
}
} // namespace

EnergyFloors energyFloorsFor (float totalEnergy, std::size_t bins)
{
    // A reference counts as vanishing below three values 80 dB under the frame's
    // mean bin energy; the floor on energies sits 150 dB under it.
    const double mean = static_cast<double> (totalEnergy) / static_cast<double> (std::max<std::size_t> (bins, 1));
    return { std::max (static_cast<float> (1e-15 * mean), FLT_MIN), static_cast<float> (std::pow (1e-8 * mean, 3.0)) };
}

void sumEnergies (const Complex* spectra, std::size_t stride, std::size_t channels, std::size_t bins, float* summed)
{
    for (std::size_t j = 0; j < bins; ++j)
        summed[j] = squaredMagnitude (spectra[j]);
    for (std::size_t c = 1; c < channels; ++c)
        for (std::size_t j = 0; j < bins; ++j)
            summed[j] += squaredMagnitude (spectra[c * stride + j]);
}

STABWRIGHT_VECTOR_CLONES void totalsInBinOrder (const float* const* values, std::size_t count, std::size_t bins, float* totals)
{
    // Lane e adds array e's entries in order, eight arrays side by side.
    Float8 sums {};
    std::size_t j = 0;
    for (; j + 8 <= bins; j += 8)
    {
        Float8 rows[8] {};
        for (std::size_t e = 0; e < count; ++e)
            load (rows[e], values[e] + j);
        transpose (rows);
        for (const auto& row : rows)
            sums += row;
    }
    for (std::size_t e = 0; e < count; ++e)
    {
        float total = sums[e];
        for (auto i = j; i < bins; ++i)
            total += values[e][i];
        totals[e] = total;
    }
}

void smoothEnvelopes (float* const* envelopes, std::size_t count, const SpectralShape& shape, float* scratch)
{
    float carries[smoothingLanes] = {};
    for (const bool backward : { true, false, true, false })
        onePolePass (envelopes, count, shape.bins, shape.smoothingCoefficient, shape.smoothingDecay, backward, carries, scratch);
}

void findPeakPairs (const float* summed, const float* envelope, const Complex* input, const Complex* previous, std::size_t stride,
                    std::size_t channels, const SpectralShape& shape, const Transposition& transposition, PeakScratch& scratch,
                    std::vector<PeakPair>& peaks)
{
    const auto bins = shape.bins;
    markAbove (summed, envelope, bins, scratch.aboveBits.data());
    const auto* bits = scratch.aboveBits.data();

    // The runs: energy centroid, strongest bin, and the phase that bin gained over
    // the hop beyond its centre's, from input against previous.
    std::size_t count = 0;
    for (auto first = nextBit (bits, 0, bins, true); first < bins; first = nextBit (bits, first, bins, true))
    {
        const auto end = nextBit (bits, first, bins, false);
        // The run's sums in bin order, four bins a round (most runs are shorter)
        // with the bins past the run adding nothing, so the rounds do not depend on
        // the run's length.
        float total = 0.0f, weighted = 0.0f, peak = summed[first];
        auto strongest = first;
        for (auto j = first; j < end; j += 4)
            for (std::size_t k = 0; k < 4; ++k)
            {
                const bool inside = j + k < end;
                const float e = inside ? summed[j + k] : 0.0f;
                total += e;
                weighted += inside ? static_cast<float> (j + k) * e : 0.0f;
                const bool stronger = inside && e > peak;
                strongest = stronger ? j + k : strongest;
                peak = stronger ? e : peak;
            }
        Complex advance;
        for (std::size_t c = 0; c < channels; ++c)
            advance += multiplyConjugate (input[c * stride + strongest], previous[c * stride + strongest]);
        const auto turn = multiplyConjugate (advance, shape.hopRotations[strongest]);
        scratch.centroid[count] = weighted / total;
        scratch.strongest[count] = static_cast<float> (strongest);
        scratch.measured[count] = squaredMagnitude (advance) > 0.0f;
        scratch.turnRe[count] = turn.real();
        scratch.turnIm[count] = turn.imag();
        ++count;
        first = end;
    }

    const double radiansPerBin = 6.283185307179586476925286766559 * shape.turnsPerBin;
    estimatePeakBins (scratch.strongest.data(), scratch.turnRe.data(), scratch.turnIm.data(), count, radiansPerBin, scratch.estimate.data());

    // The energy centroid of a run is off the true frequency of a steady partial by
    // up to a tenth of a bin, and a shift by the factor turns that into a pitch error
    // of (factor - 1) times as much. The phase the strongest bin gained over the hop
    // gives the frequency far more closely; it is used when it agrees with the
    // centroid to within a bin (one partial dominates) and the previous analysis
    // holds energy.
    peaks.clear();
    const auto size = static_cast<float> (shape.fftSize);
    for (std::size_t k = 0; k < count; ++k)
    {
        float centre = scratch.centroid[k];
        if (scratch.measured[k])
            centre = std::abs (scratch.estimate[k] - centre) <= 1.0f ? scratch.estimate[k] : centre;
        const float mapped = mapFrequency ((centre + 0.5f) / size, transposition);
        peaks.push_back ({ centre, mapped * size - 0.5f });
    }
}

PeakScratch::PeakScratch (std::size_t bins)
    : aboveBits (bins / 64 + 2), centroid (bins / 2 + 1), strongest (bins / 2 + 9), turnRe (bins / 2 + 9), turnIm (bins / 2 + 9),
      estimate (bins / 2 + 9), measured (bins / 2 + 1)
{
}

void buildBinMap (const std::vector<PeakPair>& peaks, const SpectralShape& shape, BinSource* map, float* regions)
{
    if (peaks.empty())
        return fillIdentityMap (shape, map);
    fillRegions (peaks.data(), peaks.size(), shape, regions);
    evaluateBinMap (regions, shape.hopRotations, shape.bins, map);
}

void fillIdentityMap (const SpectralShape& shape, BinSource* map)
{
    for (std::size_t j = 0; j < shape.bins; ++j)
        map[j] = { static_cast<float> (j), 1.0f, shape.hopRotations[j] };
}
