/*
 * Stretches audio in time and shifts its pitch by building a new spectrum for each hop of output.
 * process walks the output: startBlock finds the matching input position and analyses the frame
 * there, mapBlocks derives energies and a bin map, and settling combines these with the input,
 * output and energies carried from the block before. synthesiseSlot then overlap-adds the result
 * and emits it. Mono blocks that qualify wait in slots and are settled as a group; others are
 * settled alone, after those waiting. configure has to run first, as it lays out the storage.
 */
#include "stretch/Stretcher.h"

#include "stretch/ComplexMath.h"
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

constexpr auto pad = spectrumPadding;
} // namespace

SpectralStretcher::SpectralStretcher() : random (freshSeed()) {}

void SpectralStretcher::configure (int numChannels, int frameLength, int hopLength, bool spread)
{
    spreadOverInterval = spread;
    channels = numChannels;
    const auto ch = static_cast<std::size_t> (numChannels);
    const auto hop = static_cast<std::size_t> (hopLength);
    // The hop + 1 samples of extra history let startBlock analyse a frame one hop back, and leave
    // room for the frameLength + hopLength samples that pushInput may write at once.
    stft.configure (ch, ch, static_cast<std::size_t> (frameLength), hop + 1, 0, 0);
    stft.setWindow (hop, TaperKind::kaiser);
    // Comes after setWindow because it primes the window sums from the new taper and hop.
    stft.reset (0.1f);
    // The copies need the sizes of the live rings, since emitOutput swaps the two sets.
    blockOutputPos = stft.outputPos;
    blockOutputRing = stft.outputRing;
    blockWindowSum = stft.windowSum;

    const auto bins = stft.bins;
    spacing = static_cast<int> (std::lround (static_cast<float> (stft.fftSize) / static_cast<float> (hop)));

    // The energy smoothing's one-pole coefficient, from the frame's overlap.
    const float ratio = static_cast<float> (stft.fftSize) / static_cast<float> (hop);
    // A transform of four hops gives 1 / 3. The table then holds 2/3, 4/9, 8/27 and so on: entry i
    // is (1 - coefficient) to the power i + 1.
    const float coefficient = 1.0f / (0.5f * ratio + 1.0f);
    smoothingDecay.resize (bins / smoothingLanes);
    double decay = 1.0;
    for (auto& d : smoothingDecay)
    {
        decay *= 1.0 - static_cast<double> (coefficient);
        // Below the smallest normal float the carried part is dropped, which keeps
        // the fix-up clear of slow subnormal products.
        d = decay < static_cast<double> (FLT_MIN) ? 0.0f : static_cast<float> (decay);
    }

    // Bin j is centred on j + 0.5, so in one hop its phase advances by (j + 0.5) * hop / fftSize
    // turns. With 256 and 1024, bin 0 turns by 0.125 and bin 1 by 0.375.
    const double turnsPerBin = static_cast<double> (hop) / static_cast<double> (stft.fftSize);
    using RotationKey = std::pair<std::size_t, std::size_t>;
    hopRotations = &sharedTable<RotationKey, std::vector<std::complex<float>>> ({ hop, stft.fftSize }, [bins, turnsPerBin]
    {
        std::vector<std::complex<float>> rotations (bins);
        for (std::size_t j = 0; j < bins; ++j)
            rotations[j] = rotationByTurns ((static_cast<double> (j) + 0.5) * turnsPerBin);
        return rotations;
    });
    // shape keeps raw pointers to the rotations and to smoothingDecay, so it is filled once both
    // have their final size. Resizing smoothingDecay later would leave it pointing at freed
    // memory.
    shape = { bins, stft.fftSize, turnsPerBin, coefficient, hopRotations->data(), smoothingDecay.data() };

    // Stays 0 when blocks cannot be settled in lanes; laneStride then equals bins.
    std::size_t lanePadding = 0;
    if (ch == 1 && LaneSettler::supports (spacing))
    {
        laneSettler.configure (shape, spacing, hop);
        lanePadding = laneSettler.padding();
    }
    laneStride = bins + 2 * lanePadding;
    spectrumStride = bins + 2 * pad;

    // Working storage, in complex values (two floats each).
    spectrumSize = ch * spectrumStride;
    // Separate slot outputs exist for mono alone. With more channels, blocks are settled in
    // carriedOutput itself.
    const auto laneOutputs = ch == 1 ? laneStride : 0;
    // Rounds up, so 5 floats take 3 complex values.
    const auto floats = [] (std::size_t count) { return (count + 1) / 2; };
    const auto slotSize = laneOutputs + floats (bins + 8) + floats (bins);
    // The spectra come first: one per slot, one for the carried input and one for the frame a hop
    // back. The remaining terms mirror the take calls below, which just move a pointer along, so a
    // change to one side needs the same change on the other.
    storage.assign ((laneCount + 2) * spectrumSize + laneCount * slotSize + ch * laneStride + spectrumSize + floats (laneCount * bins), {});
    auto* next = storage.data() + (laneCount + 2) * spectrumSize;
    const auto take = [&next] (std::size_t count)
    {
        auto* taken = next;
        next += count;
        return taken;
    };
    for (std::size_t k = 0; k < laneCount; ++k)
    {
        auto& slot = slots[k];
        // input and carriedInput are buffer numbers that settling exchanges. They start out
        // distinct and have to stay so, or one block's analysis would overwrite another's.
        slot.input = k;
        slot.map.assign (bins, BinSource {});
        slot.peaks.clear();
        // Reserved now, so that up to bins / 2 entries can be added during processing without
        // allocating.
        slot.peaks.reserve (bins / 2);
        slot.output = take (laneOutputs);
        slot.summed = reinterpret_cast<float*> (take (floats (bins + 8)));
        slot.envelope = reinterpret_cast<float*> (take (floats (bins)));
    }
    lastSlot = 0;
    carriedInput = laneCount;
    carriedOutput = take (ch * laneStride);
    predictedInput = take (spectrumSize) + pad;
    smoothingScratch = reinterpret_cast<float*> (take (floats (laneCount * bins)));
    // Predicted energies of an earlier configuration of the same size carry over.
    if (carriedEnergy.size() != ch * laneStride)
        carriedEnergy.assign (ch * laneStride, 0.0f);
    // For mono this matches carriedEnergy in length, because settlePending swaps the two.
    nextEnergy.assign (ch == 1 ? laneStride : 0, 0.0f);
    regions.assign (6 * (bins + 8), 0.0f);
    peakScratch = PeakScratch (bins);

    clearBlock();
}

void SpectralStretcher::setTransposition (float ratio, float limitFraction)
{
    transposition.pitchRatio = ratio;
    // A ratio of 4 with a fraction of 0.2 gives a limit of 0.1, and a fraction of 0 or less gives
    // 1. The ratio must be positive for the root and the division to work.
    transposition.harmonicLimit = limitFraction > 0.0f ? limitFraction / std::sqrt (ratio) : 1.0f;
}

int SpectralStretcher::latencySamples() const
{
    // Both tapers are the same here, so the peaks cancel and one frame remains: 1024 samples, or
    // 1280 when a hop of 256 is spread over the interval.
    const auto latency = stft.frameLength - stft.analysisPeak + stft.synthesisPeak + (spreadOverInterval ? stft.hopLength : 0);
    return static_cast<int> (latency);
}

void SpectralStretcher::clearBlock()
{
    // -1 means that no block is under way: cast to unsigned in process it is far above the hop, so
    // the next call starts a block at once.
    samplesInBlock = -1;
    analysePrevious = false;
    hopRatio = 0.0f;
}

// Writes this call's input up to (not including) sample upTo; only the newest
// frameLength + hopLength samples can still matter.
void SpectralStretcher::pushInput (Inputs& in, int upTo)
{
    const auto limit = static_cast<int> (stft.frameLength + stft.hopLength);
    // With a frame of 1024, a hop of 256 and 5000 unwritten samples, samples 3720 to 4999 are
    // copied. The write position moves by those 1280, which cover both the newest frame and the
    // one a hop back.
    const auto count = std::max (0, std::min (upTo - in.written, limit));
    for (int c = 0; c < channels; ++c)
        stft.pushInput (static_cast<std::size_t> (c), 0, static_cast<std::size_t> (count), in.samples[c] + (upTo - count));
    stft.inputWritePos = (stft.inputWritePos + static_cast<std::size_t> (count)) % stft.ringLength;
    in.written = upTo;
}

void SpectralStretcher::process (const float* const* inputs, int inputSamples, float* const* outputs, int outputSamples)
{
    const ScopedFlushToZero flushToZero;

    // Silence: the sum of squares stays below 1e-15. It never falls once above.
    float energy = 0.0f;
    for (int c = 0; c < channels && energy < 1e-15f; ++c)
        for (int i = 0; i < inputSamples && energy < 1e-15f; ++i)
            energy += inputs[c][i] * inputs[c][i];

    Inputs in { inputs, inputSamples, outputSamples, 0 };
    if (energy < 1e-15f)
    {
        // Blocks continue through two frames of silent input, so that sound still in the rings can
        // play out. The count is tested before it grows: with frames of 1024 and calls of 512,
        // four silent calls are processed and the fifth takes this path.
        if (silentSamples >= 2 * static_cast<std::int64_t> (stft.frameLength))
        {
            // Done once on entering the pause, so that returning sound does not build on spectra
            // from before it.
            if (active)
            {
                active = false;
                clearBlock();
                // The range runs from the first channel's first bin to the last channel's last
                // bin, which leaves out one padding at either end.
                std::fill (spectrum (carriedInput), spectrum (carriedInput) + spectrumSize - 2 * spectrumPadding, std::complex<float> {});
                std::fill_n (carriedOutput, static_cast<std::size_t> (channels) * laneStride, std::complex<float> {});
            }
            // The near-silent input is passed through, repeated if the output is longer. An empty
            // input gives zeros and must not reach the modulo.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < outputSamples; ++i)
                    outputs[c][i] = inputSamples < 1 ? 0.0f : inputs[c][i % inputSamples];
            // The ring still takes the input, so the first frame after the pause sees the samples
            // that came before it.
            pushInput (in, inputSamples);
            return;
        }
        silentSamples += inputSamples;
    }
    else
    {
        active = true;
        silentSamples = 0;
    }

    // The rest of a block begun in an earlier call; then a block every hop.
    const auto hop = static_cast<std::int64_t> (stft.hopLength);
    int i = 0;
    // True for 0 to hop - 1, false for -1 and for a finished block. With a hop of 256, 100 samples
    // already emitted and 512 wanted, 156 samples finish the old block, a full one covers 156 to
    // 411, and the last emits 100 and stays open.
    if (static_cast<std::uint64_t> (samplesInBlock) < static_cast<std::uint64_t> (hop))
    {
        i = static_cast<int> (std::min<std::int64_t> (hop - samplesInBlock, outputSamples));
        emitOutput (outputs, 0, i);
        samplesInBlock += i;
    }
    std::size_t pending = 0;
    while (i < outputSamples)
    {
        auto& slot = slots[pending];
        startBlock (slot, in, i);
        slot.outputFrom = i;
        slot.outputTo = static_cast<int> (std::min<std::int64_t> (i + hop, outputSamples));
        samplesInBlock = slot.outputTo - i;
        i = slot.outputTo;
        // This block builds on the carried state, so the waiting blocks are settled before it. It
        // sits in slots[pending], just past the ones settlePending handles, and is left intact by
        // that call.
        if (! settlesInLanes (slot))
        {
            settlePending (pending, outputs);
            settleAlone (slot, outputs);
            pending = 0;
        }
        else if (++pending == laneCount)
        {
            settlePending (pending, outputs);
            pending = 0;
        }
    }
    // Waiting blocks have not written their output yet, so they must be settled before the call
    // returns.
    settlePending (pending, outputs);

    pushInput (in, inputSamples);
    // Makes the position relative to the next call's input: 400 in a call of 512 samples becomes
    // -112.
    lastInputPos -= inputSamples;
}

void SpectralStretcher::startBlock (Slot& slot, Inputs& in, int outputIndex)
{
    // Output index 256 of 1024 with 512 input samples gives input position 128. Input is pushed up
    // to that point, so the frame analysed below ends there.
    const auto inputPos = static_cast<int> (std::round (static_cast<float> (outputIndex) * static_cast<float> (in.count)
                                                        / static_cast<float> (in.outputCount)));
    const auto advance = inputPos - lastInputPos;
    lastInputPos = inputPos;
    pushInput (in, inputPos);

    if (spreadOverInterval)
    {
        // The block's output is read from the rings as they stood at its start,
        // while its own frame goes into the live rings a hop ahead.
        blockOutputPos = stft.outputPos;
        blockOutputRing = stft.outputRing;
        blockWindowSum = stft.windowSum;
        stft.advanceOutput (stft.hopLength);
    }

    const auto hopLength = static_cast<int> (stft.hopLength);
    // If the input has not moved, the carried analysis is used again. If it moved by a hop, give
    // or take one sample of rounding, the block before has already analysed the frame a hop back.
    slot.analysedNew = advance > 0;
    if (slot.analysedNew)
        analysePrevious = std::abs (advance - hopLength) > 1;
    slot.analysedPrevious = slot.analysedNew && analysePrevious;
    // A hop of 256 over an advance of 128 gives 2. The lower bound of 1 avoids a division by 0
    // when the input stands still.
    hopRatio = static_cast<float> (hopLength) / static_cast<float> (std::max (advance, 1));
    slot.hopFactor = std::max (0.5f, hopRatio);

    // The frame a hop back when the input did not move by one hop, then the new one.
    bool silent = true;
    for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
    {
        if (slot.analysedPrevious)
            stft.analyse (c, stft.hopLength, spectrum (previousSpectrumIndex) + c * spectrumStride);
        // analyse stands left of the && so that it still runs for later channels once silent is
        // false.
        if (slot.analysedNew)
            silent = stft.analyse (c, 0, spectrum (slot.input) + c * spectrumStride) && silent;
    }
    slot.silent = slot.analysedNew && silent;
}

bool SpectralStretcher::settlesInLanes (const Slot& slot) const
{
    // The frame a hop back has a single buffer, so a block that fills it cannot wait beside
    // others. Factors above 2 involve random jitter, and the generator is handed to settleAlone's
    // path, not to the lanes.
    return channels == 1 && ! spreadOverInterval && slot.analysedNew && ! slot.analysedPrevious && slot.hopFactor <= 2.0f
           && LaneSettler::supports (spacing);
}

// The analysis a hop before slot `index`'s input: its own, or the input of the block
// before it, which for the first slot of a group `first` is the carried one.
std::size_t SpectralStretcher::previousSpectrum (std::size_t index, std::size_t first) const
{
    const auto& slot = slots[index];
    if (slot.analysedPrevious)
        return previousSpectrumIndex;
    // Within a group the carried input is still the one from before the group, so a later slot has
    // to look at its neighbour.
    return slot.analysedNew && index > first ? slots[index - 1].input : carriedInput;
}

// Energies, envelope, peaks and bin map of the slots first .. first + count - 1,
// whose spectra are their new inputs (or the carried input when not analysed).
void SpectralStretcher::mapBlocks (std::size_t first, std::size_t count)
{
    const auto bins = shape.bins;
    const auto ch = static_cast<std::size_t> (channels);
    // At a ratio of exactly 1 the bins stay where they are, so the smoothing and the peak search
    // are skipped.
    const bool mapping = ! (transposition.pitchRatio == 1.0f);
    const float* energies[laneCount];
    float* envelopes[laneCount];
    Slot* sounding[laneCount];
    // Silent slots are left out of these arrays, so an index into them is not a slot number;
    // sounding leads back to the slot.
    std::size_t soundingCount = 0;
    for (std::size_t k = first; k < first + count; ++k)
    {
        auto& slot = slots[k];
        slot.peaks.clear();
        slot.floors = energyFloorsFor (0.0f, bins);
        if (slot.silent)
        {
            fillIdentityMap (shape, slot.map.data());
            continue;
        }
        sumEnergies (spectrum (inputSpectrum (slot)), spectrumStride, ch, bins, slot.summed);
        energies[soundingCount] = slot.summed;
        envelopes[soundingCount] = slot.envelope;
        sounding[soundingCount++] = &slot;
    }
    float totals[laneCount];
    totalsInBinOrder (energies, soundingCount, bins, totals);
    for (std::size_t e = 0; e < soundingCount; ++e)
    {
        auto& slot = *sounding[e];
        if (! mapping && ch > 1)
        {
            // Without mapping the energies are totalled channel by channel.
            const auto* input = spectrum (inputSpectrum (slot));
            // Float sums depend on the order of addition, so the total from the summed energies is
            // replaced, not reused.
            totals[e] = 0.0f;
            for (std::size_t c = 0; c < ch; ++c)
                for (std::size_t j = 0; j < bins; ++j)
                    totals[e] += squaredMagnitude (input[c * spectrumStride + j]);
        }
        slot.floors = energyFloorsFor (totals[e], bins);
        // The smoothing works in place, while the peak search below still needs the unsmoothed
        // energies, hence the copy.
        if (mapping)
            std::copy (slot.summed, slot.summed + bins, slot.envelope);
    }
    const auto smoothing = mapping ? soundingCount : 0;
    if (smoothing > 0)
        smoothEnvelopes (envelopes, smoothing, shape, smoothingScratch);

    for (std::size_t k = first; k < first + count; ++k)
    {
        auto& slot = slots[k];
        if (slot.silent)
            continue;
        if (! mapping)
        {
            fillIdentityMap (shape, slot.map.data());
            continue;
        }
        // Fills slot.peaks, from which buildBinMap then makes the map. peakScratch and regions are
        // reused from slot to slot.
        findPeakPairs (slot.summed, slot.envelope, spectrum (inputSpectrum (slot)), spectrum (previousSpectrum (k, first)),
                       spectrumStride, ch, shape, transposition, peakScratch, slot.peaks);
        buildBinMap (slot.peaks, shape, slot.map.data(), regions.data());
    }
}

void SpectralStretcher::settlePending (std::size_t count, float* const* outputs)
{
    if (count == 0)
        return;
    mapBlocks (0, count);

    const auto lanePadding = laneSettler.padding();
    LaneBlock lanes[laneCount];
    for (std::size_t l = 0; l < count; ++l)
    {
        auto& slot = slots[l];
        // Spectra are given as offsets into storage, in complex values: buffer 3 starts at 3 *
        // spectrumSize, and pad leads to its first bin. Just the last block gets a place for its
        // energies, since the next group carries on from that one.
        lanes[l] = { slot.input * spectrumSize + pad,
                     previousSpectrum (l, 0) * spectrumSize + pad,
                     slot.map.data(),
                     slot.output + lanePadding,
                     l + 1 == count ? nextEnergy.data() + lanePadding : nullptr,
                     slot.hopFactor,
                     slot.floors };
    }
    laneSettler.settle (lanes, count, { carriedOutput + lanePadding, carriedEnergy.data() + lanePadding, laneStride }, storage.data());

    // Slot order matters: each call adds its frame at the current output position and then moves
    // that position on.
    for (std::size_t l = 0; l < count; ++l)
        synthesiseSlot (slots[l], slots[l].output + lanePadding, laneStride, outputs);

    auto& last = slots[count - 1];
    // The last block becomes the carried state by exchanging buffers, without copying spectra. Its
    // slot receives the old carried buffers for reuse.
    std::swap (carriedInput, last.input);
    std::swap (carriedOutput, last.output);
    std::swap (carriedEnergy, nextEnergy);
    lastSlot = count - 1;
}

void SpectralStretcher::settleAlone (Slot& slot, float* const* outputs)
{
    const auto bins = shape.bins;
    const auto ch = static_cast<std::size_t> (channels);
    // Reverses laneStride = bins + 2 * lanePadding from configure, and so gives 0 when no lane
    // padding was set.
    const auto lanePadding = (laneStride - bins) / 2;
    CarriedState state { carriedOutput + lanePadding, carriedEnergy.data() + lanePadding, laneStride };
    const auto index = static_cast<std::size_t> (&slot - slots);
    mapBlocks (index, 1);

    if (slot.silent)
    {
        // A zero spectrum settles every bin to zero, whatever came before.
        for (std::size_t c = 0; c < ch; ++c)
        {
            std::fill (state.output + c * laneStride, state.output + c * laneStride + bins, std::complex<float> {});
            std::fill (state.energy + c * laneStride, state.energy + c * laneStride + bins, 0.0f);
        }
        // Its jitter draws are made when the generator is next used.
        if (slot.hopFactor > 2.0f)
            pendingDraws += jitterDraws (bins);
    }
    else
    {
        // Skipping the counted draws puts the generator where it would be had the silent blocks
        // drawn their jitter.
        random.discard (pendingDraws);
        pendingDraws = 0;
        // The new spectrum ends up in carriedOutput, where it is synthesised from and where the
        // next block finds it as carried state.
        settleBlock ({ spectrum (inputSpectrum (slot)), spectrum (previousSpectrum (index, index)), predictedInput,
                       spectrumStride, ch, slot.map.data(), slot.floors, slot.hopFactor, slot.analysedNew },
                     state, shape, spacing, random);
    }
    synthesiseSlot (slot, state.output, laneStride, outputs);
    // Without a new analysis slot.input holds stale data, so the carried input stays in place for
    // the next block.
    if (slot.analysedNew)
        std::swap (carriedInput, slot.input);
    lastSlot = index;
}

// The window sum has to grow for a silent slot too, or the frames overlapping it would be divided
// by too little and come out too loud. For a sounding slot, synthesising channel 0 takes care of
// this.
void SpectralStretcher::synthesiseSlot (const Slot& slot, const std::complex<float>* spectra, std::size_t stride, float* const* outputs)
{
    // A zero spectrum adds only its window to the sums.
    if (slot.silent)
        stft.addWindowSum();
    else
        for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
            stft.synthesise (c, spectra + c * stride);
    emitOutput (outputs, slot.outputFrom, slot.outputTo);
}

void SpectralStretcher::emitOutput (float* const* outputs, int from, int to)
{
    const auto run = static_cast<std::size_t> (to - from);
    if (spreadOverInterval)
    {
        // The swaps exchange buffers without copying samples, and the second set restores the live
        // rings. The copies keep their advanced position, so a block cut short by the end of a
        // call resumes there in the next.
        std::swap (stft.outputPos, blockOutputPos);
        std::swap (stft.outputRing, blockOutputRing);
        std::swap (stft.windowSum, blockWindowSum);
    }
    // The channels are read before the single advance, which clears these slots for all of them.
    for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
        stft.pullOutput (c, 0, run, outputs[c] + from);
    stft.advanceOutput (run);
    if (spreadOverInterval)
    {
        std::swap (stft.outputPos, blockOutputPos);
        std::swap (stft.outputRing, blockOutputRing);
        std::swap (stft.windowSum, blockWindowSum);
    }
}
