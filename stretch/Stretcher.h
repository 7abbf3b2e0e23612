#pragma once

#include "stretch/PhaseProcessing.h"
#include "stretch/StftEngine.h"

#include <cstdint>
#include <random>
#include <vector>

// Streaming pitch-shift and time-stretch processor over an StftEngine. Every hop
// of output samples starts a block: analysis of the input, the spectral phase work
// and synthesis, run as numbered steps. Allocates only in configure.
class SpectralStretcher
{
public:
    SpectralStretcher();

    void configure (int channels, int frameLength, int hopLength, bool spreadOverInterval);

    // Frequencies up to limitFraction / sqrt(pitchRatio) cycles per sample are
    // multiplied by pitchRatio; higher ones move by as much as one at that limit.
    // A limit fraction not above 0 multiplies every frequency.
    void setTransposition (float pitchRatio, float limitFraction);

    int latencySamples() const;

    // Reads `channels` input arrays and writes `channels` output arrays; the
    // state carries over to the next call.
    void process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples);

    // Read-only views for checks.
    float harmonicLimitFraction() const { return harmonicLimit; }
    const StftEngine& framing() const { return stft; }
    const std::vector<PeakPair>& peaks() const { return peakPairs; }
    const std::vector<BinSource>& sources() const { return binMap; }

private:
    void pushInput (const float* const* inputs, int upTo, int& written);
    void startBlock (int outputIndex, int inputSamples, int outputSamples, const float* const* inputs, int& written);
    void runBlockStep (std::int64_t step);
    void analyseBlockInput (std::size_t channel, std::size_t offset);
    void clearBlock();

    // Spectral work of one block.
    void spectralStep (std::int64_t step);
    void rotationStep (std::size_t channel);
    void energyStep (int step);
    void findPeakPairs();
    float refinedPeakCentre (float centroid, std::size_t strongest) const;
    void buildBinMap();
    void identityStep();
    void identityMap();
    void predictionStep (std::size_t channel);
    void phaseAssignmentSlice (std::size_t slice);
    void previousInputCopyStep();
    float drawPhaseOffset (float hopFactor, bool jitter);
    float mapFrequency (float cyclesPerSample) const;
    void setEnergyFloors (float totalEnergy);

    bool spreadOverInterval = false;
    std::int64_t samplesInBlock = -1;
    std::int64_t blockSteps = 0;
    std::int64_t stepsDone = 0;
    bool analyseNew = false;
    bool analysePrevious = false;
    bool mapFrequencies = false;
    float hopRatio = 0.0f;
    std::int64_t silentSamples = 0;
    bool active = true;
    float pitchRatio = 1.0f;
    float harmonicLimit = 0.5f;

    StftEngine stft;
    std::size_t blockInputWritePos = 0;
    std::vector<float> blockInputRing;
    std::size_t blockOutputPos = 0;
    std::vector<float> blockOutputRing;
    std::vector<float> blockWindowSum;
    int channels = 0;
    int bins = 0;
    int lastInputPos = -1;
    std::int64_t spectralSteps = 0;

    std::vector<BinState> binStates;       // channel c, bin j at c bins + j
    std::vector<BinPrediction> predictions; // same layout
    std::vector<std::complex<float>> spanTerms; // per bin: its phase term below at the long spacing
    std::vector<float> summedEnergy;
    std::vector<float> energyEnvelope;
    float smoothingCarry = 0.0f;
    float smoothingCoefficient = 0.0f;
    std::vector<float> smoothingDecay; // (1 - coefficient)^(k+1) over one chunk of the smoothing passes
    std::vector<PeakPair> peakPairs;
    std::vector<BinSource> binMap;
    std::mt19937 random;
    // e^(i phi(j)), phi(j) = 2 pi (j + 0.5) hop / fftSize: the phase a wave at bin
    // j's centre gains in one hop.
    std::vector<std::complex<float>> hopRotations;
    double turnsPerBin = 0.0; // hop / fftSize

    // Guards scaled to the frame's energy, so a quieter copy of the input takes
    // the same path and comes out as a scaled copy of the output.
    float energyFloor = 1e-15f;    // on energies (level^2)
    float referenceFloor = 1e-15f; // on squared phase references (level^6)
};
