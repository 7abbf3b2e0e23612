#include "stretch/Stretcher.h"

#include "stretch/FlushToZero.h"
#include "stretch/SharedTables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Opening a random device costs more than a short chop's shift: one per thread.
unsigned int freshSeed()
{
    thread_local std::random_device device;
    return device();
}
} // namespace

SpectralStretcher::SpectralStretcher() : random (freshSeed()) {}

void SpectralStretcher::configure (int numChannels, int frameLength, int hopLength, bool spread)
{
    spreadOverInterval = spread;
    channels = numChannels;
    const auto ch = static_cast<std::size_t> (numChannels);
    const auto hop = static_cast<std::size_t> (hopLength);
    stft.configure (ch, ch, static_cast<std::size_t> (frameLength), hop + 1, 0, 0);
    stft.setWindow (hop, TaperKind::kaiser);
    stft.reset (0.1f);

    blockInputWritePos = stft.inputWritePos;
    blockInputRing = stft.inputRing;
    blockOutputPos = stft.outputPos;
    blockOutputRing = stft.outputRing;
    blockWindowSum = stft.windowSum;
    bins = static_cast<int> (stft.bins);

    const auto binCount = stft.bins;
    binStates.assign (binCount * ch, BinState {});
    peakPairs.clear();
    peakPairs.reserve (binCount / 2);
    summedEnergy.assign (binCount, 0.0f);
    energyEnvelope.assign (binCount, 0.0f);
    binMap.assign (binCount, BinSource {});
    predictions.resize (binCount * ch);
    spanTerms.resize (binCount);

    // The energy smoothing's one-pole coefficient, from the frame's overlap.
    const float ratio = static_cast<float> (stft.fftSize) / static_cast<float> (hop);
    smoothingCoefficient = 1.0f / (0.5f * ratio + 1.0f);
    smoothingDecay.resize (binCount / smoothingLanes);
    double decay = 1.0;
    for (auto& d : smoothingDecay)
    {
        decay *= 1.0 - static_cast<double> (smoothingCoefficient);
        // Below the smallest normal float the carried part is dropped, which keeps
        // the fix-up clear of slow subnormal products.
        d = decay < static_cast<double> (FLT_MIN) ? 0.0f : static_cast<float> (decay);
    }

    turnsPerBin = static_cast<double> (hop) / static_cast<double> (stft.fftSize);
    using RotationKey = std::pair<std::size_t, std::size_t>;
    hopRotations = sharedTable<RotationKey, std::vector<std::complex<float>>> ({ hop, stft.fftSize }, [this, binCount]
    {
        std::vector<std::complex<float>> rotations (binCount);
        for (std::size_t j = 0; j < binCount; ++j)
            rotations[j] = rotationByTurns ((static_cast<double> (j) + 0.5) * turnsPerBin);
        return rotations;
    });

    clearBlock();
}

void SpectralStretcher::setTransposition (float ratio, float limitFraction)
{
    pitchRatio = ratio;
    harmonicLimit = limitFraction > 0.0f ? limitFraction / std::sqrt (ratio) : 1.0f;
}

int SpectralStretcher::latencySamples() const
{
    const auto latency = stft.frameLength - stft.analysisPeak + stft.synthesisPeak + (spreadOverInterval ? stft.hopLength : 0);
    return static_cast<int> (latency);
}

void SpectralStretcher::clearBlock()
{
    samplesInBlock = -1;
    blockSteps = stepsDone = 0;
    analyseNew = analysePrevious = mapFrequencies = false;
    hopRatio = 0.0f;
}

// Writes this call's input up to (not including) sample upTo; only the newest
// frameLength + hopLength samples can still matter.
void SpectralStretcher::pushInput (const float* const* inputs, int upTo, int& written)
{
    const auto limit = static_cast<int> (stft.frameLength + stft.hopLength);
    const auto count = std::max (0, std::min (upTo - written, limit));
    for (int c = 0; c < channels; ++c)
        stft.pushInput (static_cast<std::size_t> (c), 0, static_cast<std::size_t> (count), inputs[c] + (upTo - count));
    stft.inputWritePos = (stft.inputWritePos + static_cast<std::size_t> (count)) % stft.ringLength;
    written = upTo;
}

void SpectralStretcher::process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples)
{
    const ScopedFlushToZero flushToZero;
    float energy = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < inputSamples; ++i)
            energy += inputs[c][i] * inputs[c][i];

    int written = 0;
    if (energy < 1e-15f)
    {
        if (silentSamples >= 2 * static_cast<std::int64_t> (stft.frameLength))
        {
            if (active)
            {
                active = false;
                clearBlock();
                std::fill (binStates.begin(), binStates.end(), BinState {});
            }
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < outputSamples; ++i)
                    outputs[c][i] = inputSamples < 1 ? 0.0f : inputs[c][i % inputSamples];
            pushInput (inputs, inputSamples, written);
            return;
        }
        silentSamples += inputSamples;
    }
    else
    {
        active = true;
        silentSamples = 0;
    }

    const auto hop = static_cast<std::int64_t> (stft.hopLength);
    for (int i = 0; i < outputSamples;)
    {
        // -1 read as unsigned is never below the hop: the first sample starts a block.
        if (static_cast<std::uint64_t> (samplesInBlock) >= static_cast<std::uint64_t> (hop))
            startBlock (i, inputSamples, outputSamples, inputs, written);

        auto due = blockSteps;
        if (spreadOverInterval)
            due = std::min (blockSteps, static_cast<std::int64_t> (static_cast<float> (samplesInBlock + 1) / static_cast<float> (hop)
                                                                   * (static_cast<float> (blockSteps) + 0.999f)));
        while (stepsDone < due)
            runBlockStep (stepsDone++);

        // Unspread, every step ran at the block start: the rest of the block is
        // read in one go.
        const auto run = spreadOverInterval ? 1 : static_cast<int> (std::min<std::int64_t> (hop - samplesInBlock, outputSamples - i));
        samplesInBlock += run;

        if (spreadOverInterval)
        {
            std::swap (stft.outputPos, blockOutputPos);
            std::swap (stft.outputRing, blockOutputRing);
            std::swap (stft.windowSum, blockWindowSum);
        }
        for (int c = 0; c < channels; ++c)
            stft.pullOutput (static_cast<std::size_t> (c), 0, static_cast<std::size_t> (run), outputs[c] + i);
        stft.advanceOutput (static_cast<std::size_t> (run));
        if (spreadOverInterval)
        {
            std::swap (stft.outputPos, blockOutputPos);
            std::swap (stft.outputRing, blockOutputRing);
            std::swap (stft.windowSum, blockWindowSum);
        }
        i += run;
    }

    pushInput (inputs, inputSamples, written);
    lastInputPos -= inputSamples;
}

void SpectralStretcher::startBlock (int outputIndex, int inputSamples, int outputSamples, const float* const* inputs, int& written)
{
    stepsDone = blockSteps = samplesInBlock = 0;
    const auto inputPos = static_cast<int> (std::round (static_cast<float> (outputIndex) * static_cast<float> (inputSamples)
                                                        / static_cast<float> (outputSamples)));
    const auto advance = inputPos - lastInputPos;
    lastInputPos = inputPos;
    pushInput (inputs, inputPos, written);

    if (spreadOverInterval)
    {
        // Spread steps analyse the input as it stood at the block start.
        blockInputWritePos = stft.inputWritePos;
        blockInputRing = stft.inputRing;
        blockOutputPos = stft.outputPos;
        blockOutputRing = stft.outputRing;
        blockWindowSum = stft.windowSum;
        stft.advanceOutput (stft.hopLength);
    }

    const auto hop = static_cast<int> (stft.hopLength);
    const auto ch = static_cast<std::int64_t> (channels);
    analyseNew = advance > 0;
    mapFrequencies = ! (pitchRatio == 1.0f);
    std::int64_t analysisSteps = 0;
    if (analyseNew)
    {
        analysePrevious = std::abs (advance - hop) > 1;
        analysisSteps = (ch + 1) * (analysePrevious ? 2 : 1);
    }
    hopRatio = static_cast<float> (hop) / static_cast<float> (std::max (advance, 1));
    spectralSteps = 9 + ch + (mapFrequencies ? 4 : 0) + (analyseNew ? ch + 1 : 0);
    blockSteps = analysisSteps + spectralSteps + ch + 1;
}

void SpectralStretcher::analyseBlockInput (std::size_t channel, std::size_t offset)
{
    if (! spreadOverInterval)
        return stft.analyse (channel, offset);
    std::swap (stft.inputWritePos, blockInputWritePos);
    std::swap (stft.inputRing, blockInputRing);
    stft.analyse (channel, offset);
    std::swap (stft.inputWritePos, blockInputWritePos);
    std::swap (stft.inputRing, blockInputRing);
}

void SpectralStretcher::runBlockStep (std::int64_t step)
{
    const auto ch = static_cast<std::int64_t> (channels);
    const auto binCount = stft.bins;
    const auto copySpectra = [&] (std::complex<float> BinState::*field)
    {
        for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
        {
            const auto* spectrum = stft.spectrum (c);
            for (std::size_t j = 0; j < binCount; ++j)
                binStates[c * binCount + j].*field = spectrum[j];
        }
    };

    if (analyseNew)
    {
        if (analysePrevious)
        {
            if (step < ch)
                return analyseBlockInput (static_cast<std::size_t> (step), stft.hopLength);
            if (step == ch)
                return copySpectra (&BinState::previousInput);
            step -= ch + 1;
        }
        if (step < ch)
            return analyseBlockInput (static_cast<std::size_t> (step), 0);
        if (step == ch)
            return copySpectra (&BinState::input);
        step -= ch + 1;
    }
    if (step < spectralSteps)
        return spectralStep (step);
    step -= spectralSteps;
    if (step == 0)
    {
        for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
        {
            auto* spectrum = stft.spectrum (c);
            for (std::size_t j = 0; j < binCount; ++j)
                spectrum[j] = binStates[c * binCount + j].output;
        }
        return;
    }
    stft.synthesise (static_cast<std::size_t> (step - 1));
}
