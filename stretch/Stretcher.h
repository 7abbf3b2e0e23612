#pragma once

#include "stretch/PhaseAssignment.h"
#include "stretch/PhaseProcessing.h"
#include "stretch/StftEngine.h"

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

// Streaming pitch-shift and time-stretch processor over an StftEngine. Every hop
// of output samples starts a block: analysis of the input, the spectral phase work
// and synthesis. Consecutive mono blocks of one call are settled together, up to
// eight at a time; each block gives the output it would give alone. Allocates only
// in configure.
class SpectralStretcher
{
public:
    SpectralStretcher();
    // Its buffers point into its own storage: moving keeps them, copying would not.
    SpectralStretcher (const SpectralStretcher&) = delete;
    SpectralStretcher& operator= (const SpectralStretcher&) = delete;
    SpectralStretcher (SpectralStretcher&&) = default;
    SpectralStretcher& operator= (SpectralStretcher&&) = default;

    void configure (int channels, int frameLength, int hopLength, bool spreadOverInterval);

    // Frequencies up to limitFraction / sqrt(pitchRatio) cycles per sample are
    // multiplied by pitchRatio; higher ones move by as much as one at that limit.
    // A limit fraction not above 0 multiplies every frequency.
    void setTransposition (float pitchRatio, float limitFraction);

    int latencySamples() const;

    // Reads `channels` input arrays and writes `channels` output arrays; the
    // state carries over to the next call.
    void process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples);

    // Read-only views for checks: of the last block, its peaks and bin map.
    float harmonicLimitFraction() const { return transposition.harmonicLimit; }
    const StftEngine& framing() const { return stft; }
    const std::vector<PeakPair>& peaks() const { return slots[lastSlot].peaks; }
    const std::vector<BinSource>& sources() const { return slots[lastSlot].map; }

private:
    static constexpr std::size_t laneCount = 8;

    // One block between its start and its output.
    struct Slot
    {
        std::size_t input = 0; // the new analysis, in the spectrum pool
        std::vector<BinSource> map;
        std::vector<PeakPair> peaks;
        float* summed = nullptr; // in the working storage
        float* envelope = nullptr;
        std::complex<float>* output = nullptr; // mono lane result, laneStride
        EnergyFloors floors;
        float hopFactor = 1.0f;
        bool analysedNew = false;
        bool analysedPrevious = false;
        bool silent = false; // every new frame was zeros
        int outputFrom = 0, outputTo = 0;
    };

    struct Inputs
    {
        const float* const* samples;
        int count;
        int outputCount;
        int written; // this call's input samples already in the ring
    };

    void pushInput (Inputs& in, int upTo);
    void clearBlock();
    void startBlock (Slot& slot, Inputs& in, int outputIndex);
    bool settlesInLanes (const Slot& slot) const;
    void mapBlocks (std::size_t first, std::size_t count);
    void settlePending (std::size_t count, float* const* outputs);
    void settleAlone (Slot& slot, float* const* outputs);
    void synthesiseSlot (const Slot& slot, const std::complex<float>* spectra, std::size_t stride, float* const* outputs);
    void emitOutput (float* const* outputs, int from, int to);
    const std::complex<float>* spectrum (std::size_t index) const { return storage.data() + index * spectrumSize + spectrumPadding; }
    std::complex<float>* spectrum (std::size_t index) { return storage.data() + index * spectrumSize + spectrumPadding; }
    std::size_t inputSpectrum (const Slot& slot) const { return slot.analysedNew ? slot.input : carriedInput; }
    std::size_t previousSpectrum (std::size_t index, std::size_t first) const;

    bool spreadOverInterval = false;
    std::int64_t samplesInBlock = -1;
    bool analysePrevious = false;
    float hopRatio = 0.0f;
    std::int64_t silentSamples = 0;
    bool active = true;
    Transposition transposition;

    StftEngine stft;
    std::size_t blockOutputPos = 0;
    std::vector<float> blockOutputRing;
    std::vector<float> blockWindowSum;
    int channels = 0;
    int lastInputPos = -1;
    int spacing = 0; // K: round(fftSize / hop)

    SpectralShape shape;
    const std::vector<std::complex<float>>* hopRotations = nullptr;
    std::vector<float> smoothingDecay;
    float* smoothingScratch = nullptr;
    std::vector<float> regions;          // bin map scratch
    PeakScratch peakScratch;
    std::size_t spectrumStride = 0; // one channel's spectrum with its padding
    std::size_t spectrumSize = 0;   // all channels' spectra
    std::size_t laneStride = 0; // bins plus the lane settler's padding on both sides

    Slot slots[laneCount];
    std::size_t lastSlot = 0;
    // The working storage of a configuration, in one allocation: first the spectrum
    // pool (every slot's new analysis, the last block's input and the own previous
    // analysis of a block settled alone, all zero padded), then the slots' outputs and
    // energies, the carried outputs and the scratch.
    std::vector<std::complex<float>> storage;
    std::size_t carriedInput = 0;
    static constexpr std::size_t previousSpectrumIndex = laneCount + 1;
    // The last block's outputs and predicted energies (channels x laneStride).
    std::complex<float>* carriedOutput = nullptr;
    std::vector<float> carriedEnergy;
    std::vector<float> nextEnergy;                   // a lane batch's last energies
    std::complex<float>* predictedInput = nullptr; // general path scratch
    LaneSettler laneSettler;
    std::mt19937 random;
    unsigned long long pendingDraws = 0; // draws of silent blocks not yet taken from `random`
};
