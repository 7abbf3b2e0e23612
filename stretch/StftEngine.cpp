/*
 * Cuts buffered audio into windowed frames, turns them into half-bin spectra, and overlap-adds
 * spectra back into audio. configure sizes the buffers, setWindow fills the tapers, and reset
 * primes the window sums from them, so reset follows setWindow when the sums should match a new
 * taper. For a block the caller writes the channels' input, moves inputWritePos itself, then runs
 * analyse and synthesise per channel. pullOutput reads samples without consuming them;
 * advanceOutput then clears their slots. timeBuffer is scratch for both directions, so two threads
 * must not use one engine together.
 */
#include "stretch/StftEngine.h"

#include "stretch/SharedTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace
{
constexpr double pi = 3.1415926535897932384626433832795;

// Power series of the modified Bessel function of order 0, summed while the
// terms exceed 1e-4.
double besselI0 (double x)
{
    // Term k is the term before it times x * x / (4 k k). Terms may grow at first, but once one
    // shrinks the later ones do too. For x = 2 they are 1, 1, 0.25, 0.0278, 0.0017, then 0.00007,
    // which ends the sum at about 2.2795.
    double sum = 1.0, term = 1.0;
    for (int k = 1;; ++k)
    {
        term *= x * x / (4.0 * k * k);
        // The negated comparison also ends the loop when the term is NaN.
        if (! (term > 1e-4))
            return sum;
        sum += term;
    }
}

// Calls run (first, position, length) over the runs of count ring slots from
// position start (below ringLength) on, split where the ring wraps; first counts
// the slots before the run.
template <typename Run>
void forEachRingRun (std::size_t start, std::size_t count, std::size_t ringLength, Run run)
{
    for (std::size_t done = 0; done < count;)
    {
        // With start 900, count 300 and a ring of 1000, run gets (0, 900, 100) and then (100, 0,
        // 200).
        const auto length = std::min (count - done, ringLength - start);
        run (done, start, length);
        done += length;
        start = 0;
    }
}

// Position of sample k in [-1, 1).
double taperPosition (std::size_t k, std::size_t n, std::size_t evenOffset)
{
    // An odd n puts position 0 on its middle sample. For n = 8, offset 0 gives position 0 to k = 4
    // and offset 2 gives it to k = 3.
    const auto t0 = n % 2 == 1 ? 1 : evenOffset;
    return static_cast<double> (2 * k + t0) / static_cast<double> (n) - 1.0;
}
} // namespace

std::size_t stftFftSize (std::size_t n)
{
    // q is n / 4 rounded up, as the result is 4 * f * m. f grows to at most 16, then further while
    // more than eight of it would be needed, which keeps m at 8 or less. For n = 1100: q = 275, f
    // = 64, m = 5, giving 1280.
    const std::size_t q = ((n + 1) / 2 + 1) / 2;
    std::size_t f = 1;
    while (f < q && f < 16)
        f *= 2;
    while (8 * f < q)
        f *= 2;
    std::size_t m = (q + f - 1) / f;
    // 7 is not a permitted factor, so n = 1700 (q = 425, f = 64) gives 2048 and not 1792.
    if (m == 7)
        m = 8;
    return 4 * f * m;
}

double kaiserBeta (std::size_t frameLength, std::size_t hopLength)
{
    const double r = static_cast<double> (frameLength) / static_cast<double> (hopLength);
    // A frame of four hops gives c = 8 / 49 + 4 = 4.163 and a beta of about 5.74.
    double c = 8.0 / ((r + 3.0) * (r + 3.0)) + r + 0.25 * std::max (0.0, 3.0 - r);
    // Below 2 the root's argument would be negative. At 2, reached when the hop equals the frame,
    // beta is 0 and the taper is flat.
    c = std::max (2.0, c);
    return pi * std::sqrt (c * c / 4.0 - 1.0);
}

void makeKaiserWindow (float* window, std::size_t frameLength, std::size_t hopLength)
{
    const double beta = kaiserBeta (frameLength, hopLength);
    const double scale = 1.0 / besselI0 (beta);
    for (std::size_t k = 0; k < frameLength; ++k)
    {
        const double v = taperPosition (k, frameLength, 0);
        window[k] = static_cast<float> (besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - v * v))) * scale);
    }
}

void makeConfinedGaussianWindow (float* window, std::size_t frameLength, std::size_t interval)
{
    // An interval of a quarter frame gives s = 0.15 and u = 2.78; more overlap narrows the bell.
    const double s = 0.3 / std::sqrt (static_cast<double> (frameLength) / static_cast<double> (interval));
    const double u = 0.0625 / (s * s);
    const auto g = [u] (double x) { return std::exp (-u * x * x); };
    // This e makes the shifted copies cancel the bell at v = -1 and v = 1, where g(1) - e * (g(3)
    // + g(1)) is 0. The divisor below brings the value at v = 0 to 1.
    const double e = g (1.0) / (g (3.0) + g (1.0));
    for (std::size_t k = 0; k < frameLength; ++k)
    {
        const double v = taperPosition (k, frameLength, 2);
        window[k] = static_cast<float> ((g (v) - e * (g (v + 2.0) + g (v - 2.0))) / (1.0 - 2.0 * e * g (2.0)));
    }
}

//==============================================================================
void StftEngine::configure (std::size_t inputChannels, std::size_t outputChannels, std::size_t frame,
                            std::size_t extraHistory, std::size_t windowInterval, std::size_t fftSizeHint)
{
    inChannels = inputChannels;
    outChannels = outputChannels;
    frameLength = frame;
    fftSize = stftFftSize (fftSizeHint != 0 ? fftSizeHint : frameLength);
    fft = sharedTable<std::size_t, HalfBinRealFft> (fftSize, [this]
    {
        HalfBinRealFft table;
        table.setSize (fftSize);
        return table;
    });
    // Offsets up to extraHistory still find a complete frame in the ring.
    ringLength = frameLength + extraHistory;
    bins = fftSize / 2;
    inputRing.assign (ringLength * inChannels, 0.0f);
    outputRing.assign (frameLength * outChannels, 0.0f);
    windowSum.assign (frameLength, 0.0f);
    spectra.assign (std::max (inChannels, outChannels) * bins, {});
    timeBuffer.assign (std::max (fftSize, frameLength), 0.0f);
    analysisWindow.assign (frameLength, 0.0f);
    synthesisWindow.assign (frameLength, 0.0f);
    // setWindow needs frameLength, and reset needs the tapers and hopLength, so this order has to
    // stay.
    setWindow (windowInterval != 0 ? windowInterval : frameLength / 4, TaperKind::confinedGaussian);
    reset (1.0f);
}

void StftEngine::setWindow (std::size_t hop, TaperKind taper)
{
    // With keepShape the tapers stay normalised for the interval they were built with.
    hopLength = hop;
    if (taper == TaperKind::keepShape)
        return;

    using WindowKey = std::tuple<std::size_t, std::size_t, TaperKind>;
    // The builder reads nothing beyond the key's three values, which is what lets engines share an
    // entry. A further input to the window would have to join the key.
    synthesisWindow = sharedTable<WindowKey, std::vector<float>> ({ frameLength, hopLength, taper }, [this, taper]
    {
        std::vector<float> window (frameLength);
        if (taper == TaperKind::kaiser)
            makeKaiserWindow (window.data(), frameLength, hopLength);
        else
            makeConfinedGaussianWindow (window.data(), frameLength, hopLength);

        // Every set of samples one hop apart gets a unit sum of squares.
        for (std::size_t i = 0; i < std::min (hopLength, frameLength); ++i)
        {
            // With a frame of 1024 and a hop of 256, samples i, i + 256, i + 512 and i + 768 share
            // one gain. Both tapers are this window, so the products of overlapping frames add to
            // 1.
            double sum = 0.0;
            for (std::size_t k = i; k < frameLength; k += hopLength)
                sum += window[k] * window[k];
            const double gain = 1.0 / std::sqrt (sum);
            for (std::size_t k = i; k < frameLength; k += hopLength)
                window[k] = static_cast<float> (window[k] * gain);
        }
        return window;
    });
    // The search starts at the centre and moves for strictly larger values, so a tie with the
    // centre leaves the peak there.
    analysisPeak = synthesisPeak = frameLength / 2;
    analysisWindow = synthesisWindow;

    for (std::size_t i = 0; i < frameLength; ++i)
    {
        if (analysisWindow[i] > analysisWindow[analysisPeak])
            analysisPeak = i;
        if (synthesisWindow[i] > synthesisWindow[synthesisPeak])
            synthesisPeak = i;
    }
}

void StftEngine::reset (float normaliserScale)
{
    inputWritePos = frameLength;
    outputPos = 0;
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputRing.begin(), outputRing.end(), 0.0f);
    std::fill (spectra.begin(), spectra.end(), std::complex<float> {});
    std::fill (windowSum.begin(), windowSum.end(), 0.0f);

    // Pre-load what the frames before the first one would have added.
    addWindowSum();
    // Slot i collects the products at i, i + hop, i + 2 hop and so on. Going downwards, slot i +
    // hop is already complete when it is added. The signed index lets a hop of a frame or longer
    // skip the loop.
    if (windowSumMode != 0)
        for (auto i = static_cast<std::int64_t> (frameLength) - static_cast<std::int64_t> (hopLength) - 1; i >= 0; --i)
            windowSum[static_cast<std::size_t> (i)] += windowSum[static_cast<std::size_t> (i) + hopLength];
    // A scale below 1 shrinks the divisor of the first outputs, which raises their level. The tiny
    // addend keeps empty slots from dividing by 0.
    for (auto& slot : windowSum)
        slot = normaliserScale * slot + 1e-30f;
    // The frame just summed counts as one placed a hop earlier, so its first hop is dropped. With
    // 1024 and 256, the first slot left holds products 256, 512 and 768, and the first real frame
    // adds product 0.
    advanceOutput (hopLength);
}

void StftEngine::pushInput (std::size_t channel, std::size_t offset, std::size_t count, const float* source)
{
    // inputWritePos is not moved here, so that the channels are written from the same position;
    // the caller moves it once afterwards.
    float* ring = inputRing.data() + channel * ringLength;
    auto pos = (inputWritePos + offset) % ringLength;
    for (std::size_t i = 0; i < count; ++i)
    {
        ring[pos] = source[i];
        if (++pos == ringLength)
            pos = 0;
    }
}

bool StftEngine::analyse (std::size_t channel, std::size_t offset, std::complex<float>* destination)
{
    const float* ring = inputRing.data() + channel * ringLength;
    // Oldest sample of the frame that ends offset samples before the write position. The added
    // ring lengths keep the unsigned difference from wrapping.
    const auto start = (inputWritePos + 2 * ringLength - frameLength - offset) % ringLength;
    const auto P = analysisPeak;
    float* time = timeBuffer.data();

    bool silent = true;
    forEachRingRun (start, frameLength, ringLength, [&] (std::size_t, std::size_t from, std::size_t count)
    { silent = silent && std::all_of (ring + from, ring + from + count, [] (float v) { return v == 0.0f; }); });
    if (silent)
    {
        std::fill (destination, destination + bins, std::complex<float> {});
        return true;
    }

    // Frame sample k, windowed, lands at k - P, or negated at fftSize - P + k when
    // k < P; a frame longer than the transform folds with the same sign rule. The
    // first fftSize samples land on every slot once, the rest add to them; slots no
    // sample reaches are zero.
    if (frameLength < fftSize)
        std::fill (time + frameLength - P, time + fftSize - P, 0.0f);
    const float* window = analysisWindow.data();
    // With a frame of 1100, a transform of 1280 and P = 550, samples 0 to 549 go negated to slots
    // 730 to 1279, samples 550 to 1099 go to slots 0 to 549, and slots 550 to 729 are the cleared
    // gap.
    auto target = fftSize - P; // where k = 0 lands, lifted by one transform length
    float sign = -1.0f;
    for (std::size_t k = 0; k < frameLength;)
    {
        while (target >= fftSize)
        {
            target -= fftSize;
            sign = -sign;
        }
        const bool firstLanding = k < fftSize;
        // A stretch ends with the frame, at the top of the time buffer, where the sign flips, or
        // at sample fftSize, after which slots are added to and no longer set.
        const auto length = std::min ({ frameLength - k, fftSize - target, firstLanding ? fftSize - k : fftSize });
        forEachRingRun ((start + k) % ringLength, length, ringLength, [&] (std::size_t first, std::size_t from, std::size_t count)
        {
            float* dest = time + target + first;
            const float* source = ring + from;
            const float* taper = window + k + first;
            // Adding 0.0f turns a product of -0.0 into +0.0, as adding to a cleared slot would.
            if (firstLanding)
                for (std::size_t i = 0; i < count; ++i)
                    dest[i] = 0.0f + sign * (source[i] * taper[i]);
            else
                for (std::size_t i = 0; i < count; ++i)
                    dest[i] += sign * (source[i] * taper[i]);
        });
        k += length;
        target += length;
    }

    for (std::size_t s = 0; s < fft.steps(); ++s)
        fft.forwardStep (s, time, destination);
    return false;
}

void StftEngine::synthesise (std::size_t channel, const std::complex<float>* source)
{
    // The sums are common to the channels, so channel 0 stands for the frame. It must be
    // synthesised once per frame, or the divisor no longer matches the audio.
    if (channel == 0)
        addWindowSum();

    float* time = timeBuffer.data();
    for (std::size_t s = 0; s < fft.steps(); ++s)
        fft.inverseStep (s, source, time);

    // Frame sample k is time[k - Q], or -time[fftSize + k - Q] for k < Q.
    float* ring = outputRing.data() + channel * frameLength;
    const auto Q = synthesisPeak;
    const float* window = synthesisWindow.data();
    forEachRingRun (outputPos, frameLength, frameLength, [&] (std::size_t first, std::size_t from, std::size_t count)
    {
        float* dest = ring + from;
        // Samples of this run that lie before the peak. With Q = 512, a first run of 700 has 512
        // of them and the next run has none; the test on Q prevents an unsigned wrap.
        const auto below = std::min (count, Q > first ? Q - first : 0);
        for (std::size_t i = 0; i < below; ++i)
            dest[i] += window[first + i] * -time[fftSize + first + i - Q];
        for (std::size_t i = below; i < count; ++i)
            dest[i] += window[first + i] * time[first + i - Q];
    });
}

void StftEngine::addWindowSum()
{
    const auto n = static_cast<std::int64_t> (frameLength);
    // d is 0 while both peaks coincide. Otherwise the sum covers the stretch where the shifted
    // tapers overlap, and slots outside it get nothing.
    const auto d = static_cast<std::int64_t> (synthesisPeak) - static_cast<std::int64_t> (analysisPeak);
    const auto size = static_cast<float> (fftSize);
    const auto from = static_cast<std::size_t> (std::max<std::int64_t> (d, 0));
    const auto to = static_cast<std::size_t> (std::min (n + d, n));
    if (to <= from)
        return;
    // Synthesis sample k pairs with analysis sample k - d.
    const float* analysis = analysisWindow.data() + static_cast<std::size_t> (static_cast<std::int64_t> (from) - d);
    const float* synthesis = synthesisWindow.data() + from;
    forEachRingRun ((outputPos + from) % frameLength, to - from, frameLength, [&] (std::size_t first, std::size_t slot, std::size_t count)
    {
        float* dest = windowSum.data() + slot;
        if (windowSumMode == 2)
            for (std::size_t i = 0; i < count; ++i)
                dest[i] += size * analysis[first + i] * synthesis[first + i];
        else if (windowSumMode == 1)
            for (std::size_t i = 0; i < count; ++i)
                dest[i] += size * synthesis[first + i];
        else
            for (std::size_t i = 0; i < count; ++i)
                dest[i] += size;
    });
}

void StftEngine::pullOutput (std::size_t channel, std::size_t offset, std::size_t count, float* dest) const
{
    const float* ring = outputRing.data() + channel * frameLength;
    const float* sums = windowSum.data();
    forEachRingRun ((outputPos + offset) % frameLength, count, frameLength, [&] (std::size_t first, std::size_t from, std::size_t length)
    {
        // A slot that no frame has reached reads as 0 / 1e-30 = 0 and not as NaN.
        for (std::size_t i = 0; i < length; ++i)
            dest[first + i] = ring[from + i] / sums[from + i];
    });
}

void StftEngine::advanceOutput (std::size_t count)
{
    // The cleared slots become the far end of the ring, where later frames add their tails. A
    // count above frameLength clears the ring once, yet the position moves by the full count.
    forEachRingRun (outputPos, std::min (count, frameLength), frameLength, [this] (std::size_t, std::size_t from, std::size_t length)
    {
        for (std::size_t c = 0; c < outChannels; ++c)
            std::fill_n (outputRing.data() + c * frameLength + from, length, 0.0f);
        std::fill_n (windowSum.data() + from, length, 1e-30f);
    });
    outputPos = (outputPos + count) % frameLength;
}
