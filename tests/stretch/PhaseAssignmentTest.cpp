#include "stretch/PhaseAssignment.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using Complex = std::complex<float>;

// Consecutive blocks of random spectra and bin maps for one spectrum size, with the
// state of the block before the first.
struct Blocks
{
    std::size_t bins, stride;
    std::vector<Complex> spectra;  // block b at b stride; the block before at blocks x stride
    std::vector<std::vector<BinSource>> maps;
    std::vector<EnergyFloors> floors;
    std::vector<Complex> output;   // of the block before
    std::vector<float> energy;
};

Blocks makeBlocks (std::size_t bins, std::size_t count, std::size_t padding, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f), unit (0.0f, 1.0f);
    Blocks b { bins, bins + 2 * spectrumPadding, {}, {}, {}, {}, {} };
    b.spectra.assign ((count + 1) * b.stride, {});
    for (std::size_t k = 0; k <= count; ++k)
        for (std::size_t j = 0; j < bins; ++j)
            b.spectra[k * b.stride + spectrumPadding + j] = { value (rng), value (rng) };
    // Sources from below bin -1 to past the top, through [0, 0.5) where the bins one
    // below read a rounded position, with falling stretches and negative gains.
    const float ratios[] = { 1.5f, 0.5f, 0.99f, 2.2f };
    for (std::size_t k = 0; k < count; ++k)
    {
        std::vector<BinSource> map (bins);
        const float ratio = ratios[k % 4], offset = -3.0f + 0.37f * static_cast<float> (k);
        for (std::size_t j = 0; j < bins; ++j)
        {
            const float x = static_cast<float> (j);
            const float wobble = j % 7 == 3 ? -0.8f : 0.0f;
            map[j] = { x / ratio + offset + wobble + (j < 4 ? 0.1f * x : 0.0f), 2.0f * unit (rng) - 0.3f,
                       std::polar (1.0f, 6.2831853f * unit (rng)) };
        }
        b.maps.push_back (map);
        b.floors.push_back (energyFloorsFor (static_cast<float> (bins) * unit (rng), bins));
    }
    b.output.assign (bins + 2 * padding, {});
    b.energy.assign (bins + 2 * padding, 0.0f);
    for (std::size_t j = 0; j < bins; ++j)
    {
        b.output[padding + j] = { value (rng), value (rng) };
        b.energy[padding + j] = unit (rng);
    }
    return b;
}

SpectralShape shapeFor (std::size_t bins, std::size_t hop, std::vector<Complex>& rotations)
{
    const double turnsPerBin = static_cast<double> (hop) / static_cast<double> (2 * bins);
    rotations.resize (bins);
    for (std::size_t j = 0; j < bins; ++j)
        rotations[j] = rotationByTurns ((static_cast<double> (j) + 0.5) * turnsPerBin);
    return { bins, 2 * bins, turnsPerBin, 0.3f, rotations.data(), nullptr };
}
} // namespace

// Blocks settled side by side in lanes give, lane by lane, the bits the general
// path gives settling them one after another: outputs of every block and predicted
// energies of the last, for several spacings K and lane counts.
TEST (LaneSettler, LanesGiveTheBitsOfTheGeneralPath)
{
    struct Case
    {
        std::size_t bins, hop, lanes;
    };
    for (const auto [bins, hop, count] : { Case { 3072, 1323, 8 }, Case { 3072, 1536, 3 }, Case { 256, 57, 8 }, Case { 40, 16, 5 },
                                           Case { 3072, 1323, 1 } })
    {
        std::vector<Complex> rotations;
        const auto shape = shapeFor (bins, hop, rotations);
        const auto K = static_cast<int> (std::lround (static_cast<float> (shape.fftSize) / static_cast<float> (hop)));
        ASSERT_TRUE (LaneSettler::supports (K));
        LaneSettler settler;
        settler.configure (shape, K, hop);
        const auto padding = settler.padding();
        auto blocks = makeBlocks (bins, count, padding, static_cast<unsigned> (bins + hop + count));

        // General path: block after block, in place on the carried state.
        auto output = blocks.output;
        auto energy = blocks.energy;
        std::vector<Complex> predicted (blocks.stride);
        std::mt19937 random (1);
        std::vector<std::vector<Complex>> expected;
        for (std::size_t k = 0; k < count; ++k)
        {
            const auto* input = blocks.spectra.data() + k * blocks.stride + spectrumPadding;
            const auto* previous = k == 0 ? blocks.spectra.data() + count * blocks.stride + spectrumPadding : input - blocks.stride;
            settleBlock ({ input, previous, predicted.data() + spectrumPadding, blocks.stride, 1, blocks.maps[k].data(), blocks.floors[k], 1.0f,
                           true },
                         { output.data() + padding, energy.data() + padding, 0 }, shape, K, random);
            expected.emplace_back (output.begin() + static_cast<long> (padding), output.begin() + static_cast<long> (padding + bins));
        }

        // Lanes: block k in lane k, the block before in the carried state.
        std::vector<std::vector<Complex>> laneOutput (count, std::vector<Complex> (bins + 2 * padding));
        std::vector<float> lastEnergy (bins + 2 * padding);
        std::vector<LaneBlock> lanes;
        for (std::size_t k = 0; k < count; ++k)
            lanes.push_back ({ k * blocks.stride + spectrumPadding, (k == 0 ? count : k - 1) * blocks.stride + spectrumPadding,
                               blocks.maps[k].data(), laneOutput[k].data() + padding, k + 1 == count ? lastEnergy.data() + padding : nullptr,
                               1.0f, blocks.floors[k] });
        settler.settle (lanes.data(), count, { blocks.output.data() + padding, blocks.energy.data() + padding, 0 }, blocks.spectra.data());

        for (std::size_t k = 0; k < count; ++k)
        {
            const std::vector<Complex> got (laneOutput[k].begin() + static_cast<long> (padding),
                                            laneOutput[k].begin() + static_cast<long> (padding + bins));
            EXPECT_EQ (got, expected[k]) << bins << " bins, hop " << hop << ", lane " << k;
        }
        EXPECT_TRUE (std::equal (energy.begin() + static_cast<long> (padding), energy.begin() + static_cast<long> (padding + bins),
                                 lastEnergy.begin() + static_cast<long> (padding)))
            << bins << " bins, hop " << hop;
    }
}
