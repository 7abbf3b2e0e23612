#pragma once

#include "stretch/PhaseProcessing.h"

#include <complex>
#include <cstddef>
#include <random>
#include <vector>

// The phase half of a stretcher block. Each output bin is predicted from the last
// block's output, advanced by one hop, turned by the input's phase change at the
// bin's source position and scaled to the predicted energy; then, bin by bin, its
// phase is aligned with its neighbours one and K bins away (settled ones below,
// predicted ones above) by the input's phase differences across the same spacing.
//
// Input spectra (and their previous analyses) are read with zeros on either side,
// from index -28 to bins + 2.
constexpr std::size_t spectrumPadding = 28;

// The block before the first of the ones being settled: its outputs and predicted
// energies per channel, `stride` apart, each readable up to carryLength.
struct CarriedState
{
    std::complex<float>* output = nullptr;
    float* energy = nullptr;
    std::size_t stride = 0;
};

// One block of the general path: any channel count, `channels` spectra `stride`
// apart in input and previous; predicted inputs go to `predicted` (same layout).
struct BlockSpectra
{
    const std::complex<float>* input = nullptr;
    const std::complex<float>* previous = nullptr;
    std::complex<float>* predicted = nullptr;
    std::size_t stride = 0;
    std::size_t channels = 0;
    const BinSource* map = nullptr;
    EnergyFloors floors;
    float hopFactor = 1.0f; // H: output hop over input advance, at least 0.5
    bool rotate = true;     // the input moved on: last block's output advances by a hop
};

// Settles one block in place in `state` (outputs and energies become this block's).
// With a hop factor above 2 every phase offset is drawn from `random`.
void settleBlock (const BlockSpectra& block, CarriedState state, const SpectralShape& shape, int spacing, std::mt19937& random);

// The draws settleBlock makes for a block of `bins` bins with jitter.
inline std::size_t jitterDraws (std::size_t bins)
{
    return bins > 0 ? 2 * (bins - 1) : 0;
}

// Up to eight consecutive mono blocks settled together, block l in lane l, each
// block's bin j a fixed number of steps (the lag) behind the block before it: the
// settling of a bin depends on the bin below in its own block, which keeps one
// block waiting on one chain of operations, and on bins above in the block before,
// which the lag has settled already. Each lane gives the bits settleBlock gives.
struct LaneBlock
{
    std::size_t input = 0;    // the spectra, as offsets into the pool
    std::size_t previous = 0;
    const BinSource* map = nullptr;
    std::complex<float>* output = nullptr; // writable lanePadding entries beyond both ends
    float* energy = nullptr;               // the same; null when not kept
    float hopFactor = 1.0f;                // at most 2: no jitter
    EnergyFloors floors;
};

// Fixed per frame setting: the hop rotations skewed by lane, and the rings.
class LaneSettler
{
public:
    // Spacings the settler's rings hold: K from 1 to 25.
    static bool supports (int spacing) { return spacing >= 1 && spacing <= 25; }

    void configure (const SpectralShape& shape, int spacing, std::size_t hopLength);

    // The entries beyond both ends of a lane's outputs, and of the carried state's
    // arrays past their end, that settle writes or reads.
    std::size_t padding() const { return paddingLength; }

    // Settles lanes[0 .. count); lane 0 continues `before`, lane l > 0 lane l - 1.
    // The lanes' spectra lie in `pool`.
    void settle (const LaneBlock* lanes, std::size_t count, const CarriedState& before, const std::complex<float>* pool);

private:
    std::size_t bins = 0;
    std::size_t spacing = 0; // K
    std::size_t lag = 0;
    std::size_t paddingLength = 0;
    const std::vector<float>* rotations = nullptr; // per step: eight real parts, eight imaginary parts
};
