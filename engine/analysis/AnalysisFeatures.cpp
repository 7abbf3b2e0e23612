#include "engine/analysis/AnalysisFeatures.h"

#include "engine/analysis/AnalysisFft.h"
#include "engine/analysis/LogOnePlus.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr int cancelEveryFrames = 256;
constexpr int lastBin = 512;
constexpr double windowEnergy = 384.0; // sum of the squared 1024-point Hann window

std::vector<float> periodicHann (int size)
{
    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * (float) i / (float) size);
    return window;
}

// Windows one frame into the spectrum's real parts and returns the windowed energy.
// Four partial sums keep the accumulation in registers; the frame size is a multiple of 4.
double windowFrame (const float* frame, const std::vector<float>& window, std::vector<std::complex<float>>& out)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    const auto square = [&] (size_t i)
    {
        const float windowed = frame[i] * window[i];
        out[i] = { windowed, 0.0f };
        return (double) (windowed * windowed);
    };
    for (size_t i = 0; i + 4 <= window.size(); i += 4)
    {
        s0 += square (i);
        s1 += square (i + 1);
        s2 += square (i + 2);
        s3 += square (i + 3);
    }
    return (s0 + s1) + (s2 + s3);
}

// What every frame of one recording shares.
struct FrameSetup
{
    const float* x;
    int hop, size, firstBin;
    std::vector<float> window;
    std::vector<double> binHz;
};

// One thread's working buffers.
struct FrameScratch
{
    std::vector<std::complex<float>> spectrum;
    std::vector<float> magnitude, level, previous;

    explicit FrameScratch (int size)
        : spectrum ((size_t) size), magnitude ((size_t) lastBin + 1), level ((size_t) lastBin + 1),
          previous ((size_t) lastBin + 1, 0.0f)
    {
    }
};

// Magnitudes and log-magnitudes of frame j from the first bin up; returns the
// windowed energy.
double analyseFrame (const FrameSetup& setup, int j, FrameScratch& scratch)
{
    const double energy = windowFrame (setup.x + (size_t) j * (size_t) setup.hop, setup.window, scratch.spectrum);
    fftRadix2 (scratch.spectrum);

    // hypot of two floats, as the C library computes it: the root in double. The frame
    // size is a power of two, so scaling by its reciprocal is exact.
    const auto* spectrum = reinterpret_cast<const float*> (scratch.spectrum.data()); // re, im, re, im, ...
    auto* magnitude = scratch.magnitude.data();
    auto* level = scratch.level.data();
    const float scale = 1.0f / (float) setup.size;
    for (int k = setup.firstBin; k <= lastBin; ++k)
    {
        const double re = spectrum[2 * k], im = spectrum[2 * k + 1];
        magnitude[k] = (float) std::sqrt (re * re + im * im) * scale;
    }
    for (int k = setup.firstBin; k <= lastBin; ++k)
        level[k] = 20.0f * magnitude[k];
    logOnePlus (level + setup.firstBin, level + setup.firstBin, lastBin + 1 - setup.firstBin);
    return energy;
}

struct SpectralSums
{
    double flux = 0.0, weighted = 0.0, total = 0.0;
};

// The rise of the levels over the previous frame's, and the centroid's numerator and
// denominator, from the first bin up. Four partial sums of each keep the additions
// from waiting on one another.
SpectralSums spectralSums (const FrameSetup& setup, const FrameScratch& scratch)
{
    const auto* level = scratch.level.data();
    const auto* previous = scratch.previous.data();
    const auto* magnitude = scratch.magnitude.data();
    const auto* binHz = setup.binHz.data();

    SpectralSums lanes[4];
    int k = setup.firstBin;
    for (; k + 4 <= lastBin + 1; k += 4)
        for (int lane = 0; lane < 4; ++lane)
        {
            lanes[lane].flux += (double) std::max (level[k + lane] - previous[k + lane], 0.0f); // rises only
            lanes[lane].weighted += binHz[k + lane] * magnitude[k + lane];
            lanes[lane].total += magnitude[k + lane];
        }
    for (; k <= lastBin; ++k)
    {
        lanes[0].flux += (double) std::max (level[k] - previous[k], 0.0f);
        lanes[0].weighted += binHz[k] * magnitude[k];
        lanes[0].total += magnitude[k];
    }

    SpectralSums sum;
    for (const auto& lane : lanes)
    {
        sum.flux += lane.flux;
        sum.weighted += lane.weighted;
        sum.total += lane.total;
    }
    return sum;
}

// Frames first to last - 1. A block after the first starts from the levels of the
// frame before it, so blocks can be worked out in any order and give what one pass
// over all frames gives.
void analyseBlock (const FrameSetup& setup, int first, int last, SpectralFeatures& features)
{
    FrameScratch scratch (setup.size);
    if (first > 0)
    {
        analyseFrame (setup, first - 1, scratch);
        std::swap (scratch.previous, scratch.level);
    }

    for (int j = first; j < last; ++j)
    {
        const double energy = analyseFrame (setup, j, scratch);

        const auto sums = spectralSums (setup, scratch);
        std::swap (scratch.previous, scratch.level);

        features.flux[(size_t) j] = (float) sums.flux;
        features.rms[(size_t) j] = (float) std::sqrt (energy / windowEnergy);
        features.centroid[(size_t) j] = sums.total > 1e-9 ? (float) (sums.weighted / sums.total) : 0.0f;
    }
}
}

SpectralFeatures computeSpectralFeatures (const float* x, int n, double sampleRate, const CancelCallback& cancel,
                                          WorkerPool* workers)
{
    WorkerPool callingThreadOnly (0);
    auto& pool = workers != nullptr ? *workers : callingThreadOnly;

    SpectralFeatures features;
    const int hop = features.hop, size = features.frameSize;
    const int frames = n >= size ? (n - size) / hop + 1 : 0;
    features.flux.assign ((size_t) frames, 0.0f);
    features.rms.assign ((size_t) frames, 0.0f);
    features.centroid.assign ((size_t) frames, 0.0f);

    FrameSetup setup { x, hop, size, (int) std::min (153600.0 / sampleRate, lastBin + 1.0), periodicHann (size), {} };
    // firstBin is the bin of 150 Hz, rounded down.
    setup.binHz.resize ((size_t) lastBin + 1);
    for (int k = 0; k <= lastBin; ++k)
        setup.binHz[(size_t) k] = k * (sampleRate / size);

    // Blocks of frames between two cancel checks, four per thread at a time so that one
    // slow block holds up few others; every check is made on the calling thread before
    // its block starts.
    const int blocks = (frames + cancelEveryFrames - 1) / cancelEveryFrames;
    const int blocksAtATime = 4 * (pool.size() + 1);
    for (int round = 0; round < blocks; round += blocksAtATime)
    {
        const int roundEnd = std::min (blocks, round + blocksAtATime);
        for (int block = round; block < roundEnd; ++block)
            if (cancel && cancel())
                return {};

        pool.forEach (roundEnd - round, [&] (int i)
        {
            const int first = (round + i) * cancelEveryFrames;
            analyseBlock (setup, first, std::min (frames, first + cancelEveryFrames), features);
        });
    }

    return features;
}
