#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// Records and the frequency-mapping half of the stretcher's spectral work: bin
// energies, their smoothed envelope, the spectral peaks and the map from output to
// input bins.

// Chunks of the energy smoothing passes filtered side by side.
constexpr std::size_t smoothingLanes = 8;

// The fractional input bin an output bin reads, the slope of the map there, and
// the phase one hop adds at the position the bin's nearest peak shift points to.
struct BinSource
{
    float sourceBin = 0.0f;
    float gain = 1.0f;
    std::complex<float> hopRotation { 1.0f, 0.0f };
};

// A spectral peak: its energy-weighted centre and the bin it is moved to.
struct PeakPair
{
    float inputBin = 0.0f;
    float outputBin = 0.0f;
};

// What the mapping of one block needs to know of the frame settings.
struct SpectralShape
{
    std::size_t bins = 0;
    std::size_t fftSize = 0;
    double turnsPerBin = 0.0;        // hop / fftSize: a bin centre's turns per hop
    float smoothingCoefficient = 0.0f;
    const std::complex<float>* hopRotations = nullptr; // per bin e^(2 pi i (j + 0.5) hop / fftSize)
    const float* smoothingDecay = nullptr;             // (1 - coefficient)^(k+1) over one smoothing chunk
};

// How frequencies move: multiplied by pitchRatio up to harmonicLimit (cycles per
// sample), shifted by as much as the limit moves above it.
struct Transposition
{
    float pitchRatio = 1.0f;
    float harmonicLimit = 0.5f;
};

// Guards scaled to a frame's energy, so a quieter copy of the input takes the same
// path and comes out as a scaled copy of the output.
struct EnergyFloors
{
    float energy = 1e-15f;    // on energies (level^2)
    float reference = 1e-15f; // on squared phase references (level^6)
};

EnergyFloors energyFloorsFor (float totalEnergy, std::size_t bins);

// e^(2 pi i turns), with the whole turns removed in double before the float
// cosine and sine.
inline std::complex<float> rotationByTurns (double turns)
{
    const auto angle = static_cast<float> ((turns - std::floor (turns)) * 6.283185307179586476925286766559);
    return { std::cos (angle), std::sin (angle) };
}

// a + (b - a) f, the blend every interpolation of spectral values uses.
template <typename Value>
inline Value blend (Value a, Value b, float f)
{
    return a + (b - a) * f;
}

// Linear interpolation of value(i) at the fractional index x over count entries;
// indices outside [0, count) contribute 0, so positions at or below -1 and at or
// above count (and NaN) read 0.
template <typename Value, typename Read>
inline Value interpolateAt (float x, std::size_t count, Read read)
{
    // The range test comes first, so far-off positions (jittered first blocks)
    // are never converted to an integer.
    if (! (x > -1.0f && x < static_cast<float> (count)))
        return Value {};
    auto i = static_cast<long> (x); // truncation; one less for negative fractions
    if (x < static_cast<float> (i))
        --i;
    const float f = x - static_cast<float> (i);
    const Value a = i >= 0 ? read (static_cast<std::size_t> (i)) : Value {};
    const Value b = static_cast<std::size_t> (i + 1) < count ? read (static_cast<std::size_t> (i + 1)) : Value {};
    return blend (a, b, f);
}

// summed[j] = sum over channels of |spectrum_c[j]|^2; `spectra` holds `channels`
// spectra `stride` apart.
void sumEnergies (const std::complex<float>* spectra, std::size_t stride, std::size_t channels, std::size_t bins, float* summed);

// totals[e] = values[e][0] + values[e][1] + ... in that order, for up to
// smoothingLanes arrays of `bins` values.
void totalsInBinOrder (const float* const* values, std::size_t count, std::size_t bins, float* totals);

// The smoothed envelopes of up to smoothingLanes blocks at once: each envelope
// (bins values) runs through a one-pole filter backward, forward, backward and
// forward, every pass starting from where the one before ended. The scratch holds
// count x bins floats.
void smoothEnvelopes (float* const* envelopes, std::size_t count, const SpectralShape& shape, float* scratch);

// estimates[k] = float (strongest[k] + atan2f (turnIm[k], turnRe[k]) / radiansPerBin),
// with the float atan2 of the standard library. All four arrays are read or written
// up to the next multiple of 8 past count.
void estimatePeakBins (const float* strongest, const float* turnRe, const float* turnIm, std::size_t count, double radiansPerBin,
                       float* estimates);

// Working room of findPeakPairs for spectra of `bins` bins.
struct PeakScratch
{
    PeakScratch() = default;
    explicit PeakScratch (std::size_t bins);

    std::vector<std::uint64_t> aboveBits;
    std::vector<float> centroid, strongest, turnRe, turnIm, estimate; // per run (and 8 more)
    std::vector<char> measured;
};

// The runs of bins whose energy lies above its envelope, each with its centre and
// the bin it moves to. The centre of a run dominated by one steady partial comes
// from the phase its strongest bin gained over the hop (input against previous,
// `channels` spectra `stride` apart), closer than the energy centroid. `summed`
// is readable 4 entries past the bins.
void findPeakPairs (const float* summed, const float* envelope, const std::complex<float>* input, const std::complex<float>* previous,
                    std::size_t stride, std::size_t channels, const SpectralShape& shape, const Transposition& transposition,
                    PeakScratch& scratch, std::vector<PeakPair>& peaks);

// The source of every output bin from the peaks (identity without peaks); the
// scratch `regions` holds 6 x (shape.bins + 8) floats.
void buildBinMap (const std::vector<PeakPair>& peaks, const SpectralShape& shape, BinSource* map, float* regions);

void fillIdentityMap (const SpectralShape& shape, BinSource* map);
