// The spectral work of one stretcher block: rotation, energies and peaks, the bin
// map, prediction and phase assignment.

#include "stretch/Stretcher.h"

#include "stretch/ComplexMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
using Complex = std::complex<float>;

// ceil or trunc of a bin position, limited to [0, limit]; NaN gives 0.
int boundedBin (float position, int limit)
{
    if (! (position > 0.0f))
        return 0;
    return position >= static_cast<float> (limit) ? limit : static_cast<int> (position);
}

// v[j] = b += (v[j] - b) a over j, from the end when backward; returns the last b.
// The run is cut into smoothingLanes chunks filtered side by side from 0; each chunk
// then gains the carry of the chunk before it, decayed by decay[k] = (1 - a)^(k+1).
float onePolePass (float* values, std::size_t n, float a, float carry, bool backward, const std::vector<float>& decay)
{
    const auto m = n / smoothingLanes;
    const auto at = [values, n, backward] (std::size_t i) -> float& { return values[backward ? n - 1 - i : i]; };
    float lanes[smoothingLanes] = {};
    lanes[0] = carry;
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t l = 0; l < smoothingLanes; ++l)
        {
            auto& v = at (l * m + k);
            lanes[l] += (v - lanes[l]) * a;
            v = lanes[l];
        }
    for (std::size_t l = 1; l < smoothingLanes && m > 0; ++l)
    {
        const float before = at (l * m - 1);
        for (std::size_t k = 0; k < m; ++k)
            at (l * m + k) += decay[k] * before;
    }
    float b = m > 0 ? at (smoothingLanes * m - 1) : carry;
    for (std::size_t i = smoothingLanes * m; i < n; ++i)
    {
        b += (at (i) - b) * a;
        at (i) = b;
    }
    return b;
}

struct ChannelView
{
    const BinState* states;
    std::size_t count;

    Complex inputAt (float x) const
    {
        return interpolateAt<Complex> (x, count, [this] (std::size_t i) { return states[i].input; });
    }
    Complex previousInputAt (float x) const
    {
        return interpolateAt<Complex> (x, count, [this] (std::size_t i) { return states[i].previousInput; });
    }
    float energyAt (float x) const
    {
        return interpolateAt<float> (x, count, [this] (std::size_t i) { return states[i].energy; });
    }
};
} // namespace

void SpectralStretcher::spectralStep (std::int64_t step)
{
    const auto ch = static_cast<std::int64_t> (channels);
    if (analyseNew)
    {
        if (step < ch)
            return rotationStep (static_cast<std::size_t> (step));
        step -= ch;
    }
    if (mapFrequencies)
    {
        if (step < 3)
            return energyStep (static_cast<int> (step));
        if (step == 3)
            return findPeakPairs();
        step -= 4;
    }
    if (step == 0)
        return mapFrequencies ? buildBinMap() : identityStep();
    step -= 1;
    if (step < ch)
        return predictionStep (static_cast<std::size_t> (step));
    step -= ch;
    if (step < 8)
        return phaseAssignmentSlice (static_cast<std::size_t> (step));
    if (analyseNew)
        previousInputCopyStep();
}

// Advances last block's output by the phase a wave at each bin's centre gains in
// one hop. The previous input is rotated later, at the source position, so that
// the phase it is measured against is the phase at that position.
void SpectralStretcher::rotationStep (std::size_t channel)
{
    auto* states = binStates.data() + channel * stft.bins;
    for (std::size_t j = 0; j < stft.bins; ++j)
        states[j].output = multiply (states[j].output, hopRotations[j]);
}

void SpectralStretcher::setEnergyFloors (float totalEnergy)
{
    // A reference counts as vanishing below three values 80 dB under the frame's
    // mean bin energy; the floor on energies sits 150 dB under it.
    const double mean = static_cast<double> (totalEnergy) / static_cast<double> (std::max (bins, 1));
    referenceFloor = static_cast<float> (std::pow (1e-8 * mean, 3.0));
    energyFloor = std::max (static_cast<float> (1e-15 * mean), FLT_MIN);
}

void SpectralStretcher::energyStep (int step)
{
    const auto n = stft.bins;
    if (step == 0)
    {
        std::fill (summedEnergy.begin(), summedEnergy.end(), 0.0f);
        for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
        {
            auto* states = binStates.data() + c * n;
            for (std::size_t j = 0; j < n; ++j)
            {
                states[j].energy = squaredMagnitude (states[j].input);
                summedEnergy[j] += states[j].energy;
            }
        }
        energyEnvelope = summedEnergy;
        smoothingCarry = 0.0f;
        float total = 0.0f;
        for (const auto e : summedEnergy)
            total += e;
        setEnergyFloors (total);
        return;
    }

    // Two one-pole passes, backward then forward, each starting from where the
    // previous pass ended.
    smoothingCarry = onePolePass (energyEnvelope.data(), n, smoothingCoefficient, smoothingCarry, true, smoothingDecay);
    smoothingCarry = onePolePass (energyEnvelope.data(), n, smoothingCoefficient, smoothingCarry, false, smoothingDecay);
}

float SpectralStretcher::mapFrequency (float v) const
{
    return v <= harmonicLimit ? pitchRatio * v : v + harmonicLimit * (pitchRatio - 1.0f);
}

void SpectralStretcher::findPeakPairs()
{
    peakPairs.clear();
    const auto size = static_cast<float> (stft.fftSize);
    for (int j = 0; j < bins; ++j) // the bin that ends a run is not tested again
    {
        if (! (summedEnergy[static_cast<std::size_t> (j)] > energyEnvelope[static_cast<std::size_t> (j)]))
            continue;
        float total = 0.0f, weighted = 0.0f;
        int strongest = j;
        for (; j < bins && summedEnergy[static_cast<std::size_t> (j)] > energyEnvelope[static_cast<std::size_t> (j)]; ++j)
        {
            total += summedEnergy[static_cast<std::size_t> (j)];
            weighted += static_cast<float> (j) * summedEnergy[static_cast<std::size_t> (j)];
            if (summedEnergy[static_cast<std::size_t> (j)] > summedEnergy[static_cast<std::size_t> (strongest)])
                strongest = j;
        }
        const float centre = refinedPeakCentre (weighted / total, static_cast<std::size_t> (strongest));
        const float mapped = mapFrequency ((centre + 0.5f) / size);
        peakPairs.push_back ({ centre, mapped * size - 0.5f });
    }
}

// The energy centroid of a run is off the true frequency of a steady partial by up
// to a tenth of a bin, and a shift by the factor turns that into a pitch error of
// (factor - 1) times as much. The phase the strongest bin gained over the hop gives
// the frequency far more closely; it is used when it agrees with the centroid to
// within a bin (one partial dominates) and the previous analysis holds energy.
float SpectralStretcher::refinedPeakCentre (float centroid, std::size_t strongest) const
{
    Complex advance;
    for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
    {
        const auto& state = binStates[c * stft.bins + strongest];
        advance += multiplyConjugate (state.input, state.previousInput);
    }
    if (! (squaredMagnitude (advance) > 0.0f))
        return centroid;
    const auto deviation = std::arg (multiplyConjugate (advance, hopRotations[strongest]));
    const auto estimate = static_cast<float> (strongest + deviation / (6.283185307179586476925286766559 * turnsPerBin));
    return std::abs (estimate - centroid) <= 1.0f ? estimate : centroid;
}

void SpectralStretcher::buildBinMap()
{
    if (peakPairs.empty())
        return identityMap();

    const auto shiftOf = [] (const PeakPair& p) { return p.inputBin - p.outputBin; };
    const auto& first = peakPairs.front();
    for (int j = 0; j < boundedBin (std::ceil (first.outputBin), bins); ++j)
        binMap[static_cast<std::size_t> (j)] = { static_cast<float> (j) + shiftOf (first), 1.0f };

    // Between peaks the shift follows a smoothstep; the gain is the slope of the
    // source position.
    for (std::size_t k = 0; k + 1 < peakPairs.size(); ++k)
    {
        const auto& a = peakPairs[k];
        const auto& b = peakPairs[k + 1];
        const float da = shiftOf (a), db = shiftOf (b);
        const float span = b.outputBin - a.outputBin;
        for (int j = boundedBin (std::ceil (a.outputBin), bins); j < boundedBin (std::ceil (b.outputBin), bins); ++j)
        {
            const float w = (static_cast<float> (j) - a.outputBin) / span;
            binMap[static_cast<std::size_t> (j)] = { static_cast<float> (j) + da + (db - da) * (3.0f - 2.0f * w) * w * w,
                                                     1.0f + 6.0f * w * (1.0f - w) * (db - da) / span };
        }
    }

    // From the truncated last position on: the bin just below a fractional
    // position is written again with the constant shift.
    const auto& last = peakPairs.back();
    for (int j = boundedBin (std::trunc (last.outputBin), bins); j < bins; ++j)
        binMap[static_cast<std::size_t> (j)] = { static_cast<float> (j) + shiftOf (last), 1.0f };

    // The phase advance of every bin follows the shift of its nearest peak, not the
    // smooth map between peaks: all bins of a partial's lobe then advance at the
    // partial's shifted frequency, and the partial keeps its pitch exactly.
    std::size_t region = 0;
    Complex regionRotation = rotationByTurns (static_cast<double> (shiftOf (peakPairs[0])) * turnsPerBin);
    // Bins from the midpoint to the next peak on belong to the next region.
    const auto nextBoundary = [this, &region]
    {
        if (region + 1 >= peakPairs.size())
            return std::numeric_limits<float>::infinity();
        return 0.5f * (peakPairs[region].outputBin + peakPairs[region + 1].outputBin);
    };
    float boundary = nextBoundary();
    for (int j = 0; j < bins; ++j)
    {
        // Regions narrower than a bin may be passed over: the rotation is found
        // only for the region the bin lands in.
        if (static_cast<float> (j) >= boundary)
        {
            do
            {
                ++region;
                boundary = nextBoundary();
            } while (static_cast<float> (j) >= boundary);
            regionRotation = rotationByTurns (static_cast<double> (shiftOf (peakPairs[region])) * turnsPerBin);
        }
        binMap[static_cast<std::size_t> (j)].hopRotation = multiply (hopRotations[static_cast<std::size_t> (j)], regionRotation);
    }
}

void SpectralStretcher::identityMap()
{
    for (std::size_t j = 0; j < binMap.size(); ++j)
        binMap[j] = { static_cast<float> (j), 1.0f, hopRotations[j] };
}

void SpectralStretcher::identityStep()
{
    float total = 0.0f;
    for (auto& state : binStates)
    {
        state.energy = squaredMagnitude (state.input);
        total += state.energy;
    }
    setEnergyFloors (total);
    identityMap();
}

// The output keeps last block's phase (advanced by the rotation) and gains the
// input's phase change at the source position, measured against the previous
// analysis rotated by one hop at that same position.
void SpectralStretcher::predictionStep (std::size_t channel)
{
    const auto n = stft.bins;
    auto* states = binStates.data() + channel * n;
    auto* predicted = predictions.data() + channel * n;
    const ChannelView view { states, n };
    for (std::size_t j = 0; j < n; ++j)
    {
        const auto [source, gain, hopRotation] = binMap[j];
        const float old = predicted[j].energy;
        // Inside the spectrum the position is split once for all three values.
        float sourceEnergy;
        Complex previousInput;
        if (hasInnerNeighbours (source, n))
        {
            const auto i = static_cast<std::size_t> (source);
            const float f = source - static_cast<float> (i);
            sourceEnergy = blend (states[i].energy, states[i + 1].energy, f);
            predicted[j].input = blend (states[i].input, states[i + 1].input, f);
            previousInput = blend (states[i].previousInput, states[i + 1].previousInput, f);
        }
        else
        {
            sourceEnergy = view.energyAt (source);
            predicted[j].input = view.inputAt (source);
            previousInput = view.previousInputAt (source);
        }
        const float energy = sourceEnergy * std::max (gain, 0.0f);
        predicted[j].energy = energy;
        const auto previous = multiply (previousInput, hopRotation);
        const auto change = multiplyConjugate (predicted[j].input, previous);
        states[j].output = multiply (states[j].output, change) / (std::max (energy, old) + energyFloor);
    }
}

float SpectralStretcher::drawPhaseOffset (float hopFactor, bool jitter)
{
    if (! jitter)
        return hopFactor;
    const float u = static_cast<float> (random() >> 8) * (1.0f / 16777216.0f);
    return u * (2.0f * hopFactor - 4.0f) + (4.0f - hopFactor);
}

void SpectralStretcher::phaseAssignmentSlice (std::size_t slice)
{
    const auto n = stft.bins;
    const auto ch = static_cast<std::size_t> (channels);
    const auto K = static_cast<std::size_t> (std::lround (static_cast<float> (stft.fftSize) / static_cast<float> (stft.hopLength)));
    const float H = std::max (0.5f, hopRatio);
    const bool jitter = H > 2.0f;
    const auto kf = static_cast<float> (K);
    // With one channel and no jitter a bin's terms below are the terms above of
    // the bins one and K below it, found there already.
    const bool reuse = ch == 1 && ! jitter;
    const auto first = (slice * n) / 8;
    Complex nextBelow;

    for (std::size_t j = first; j < ((slice + 1) * n) / 8; ++j)
    {
        std::size_t b = 0;
        for (std::size_t c = 1; c < ch; ++c)
            if (predictions[c * n + j].energy > predictions[b * n + j].energy)
                b = c;

        const ChannelView view { binStates.data() + b * n, n };
        const auto* P = predictions.data() + b * n;
        auto* states = binStates.data() + b * n;
        // The input's phase difference from bin i to the position offset bins below it.
        const auto term = [this, &view, P] (std::size_t i, float offset)
        { return multiplyConjugate (P[i].input, view.inputAt (binMap[i].sourceBin - offset)); };

        // Align with the neighbours already settled below and the predictions above,
        // by the input's phase differences across the same spacing.
        Complex R;
        if (j >= 1)
        {
            const float F = drawPhaseOffset (H, jitter);
            R += multiply (states[j - 1].output, reuse && j > first ? nextBelow : term (j, F));
            if (j >= K)
                R += multiply (states[j - K].output, reuse ? spanTerms[j] : term (j, kf * F));
        }
        if (j + 1 < n)
        {
            const float F = drawPhaseOffset (H, jitter);
            nextBelow = term (j + 1, F);
            R += multiplyConjugate (states[j + 1].output, nextBelow);
            if (j + K < n)
            {
                const auto span = term (j + K, kf * F);
                spanTerms[j + K] = span;
                R += multiplyConjugate (states[j + K].output, span);
            }
        }

        float norm = squaredMagnitude (R);
        if (norm <= referenceFloor)
        {
            R = P[j].input;
            norm = squaredMagnitude (R) + energyFloor;
        }
        const auto settled = R * std::sqrt (P[j].energy / norm);
        states[j].output = settled;

        // Every other channel keeps its phase difference to the reference channel.
        if (ch == 1)
            continue;
        for (std::size_t k = 0; k < ch; ++k)
        {
            if (k == b)
                continue;
            const auto& other = predictions[k * n + j];
            auto Z = multiply (settled, multiplyConjugate (other.input, P[j].input));
            float zNorm = squaredMagnitude (Z);
            if (zNorm <= referenceFloor)
            {
                Z = other.input;
                zNorm = squaredMagnitude (Z) + energyFloor;
            }
            binStates[k * n + j].output = Z * std::sqrt (other.energy / zNorm);
        }
    }
}

void SpectralStretcher::previousInputCopyStep()
{
    for (auto& state : binStates)
        state.previousInput = state.input;
}
