/*
 * Cuts a mono recording into overlapping windowed frames and derives three values per frame:
 * loudness, rise in spectral level and spectral centroid. Each frame is windowed into a complex
 * buffer, transformed in place, reduced to magnitudes and log levels, then summed. Frames must run
 * in order, because the flux of one frame is measured against the levels kept from the frame
 * before it.
 */
#include "engine/SpectralFeatures.h"

#include "engine/AnalysisFft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr int cancelEveryFrames = 256;
constexpr int lastBin = 512;
constexpr double windowEnergy = 384.0; // sum of the squared 1024-point Hann window

// Dividing by size rather than size - 1 makes the window periodic. The mean of its square is 3/8,
// so 1024 points sum to 384, the value of windowEnergy; another frame size needs another constant.
std::vector<float> periodicHann (int size)
{
    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * (float) i / (float) size);
    return window;
}

// Windows one frame into the spectrum's real parts and returns the windowed energy.
// Four partial sums keep the accumulation in registers.
double windowFrame (const float* frame, const std::vector<float>& window, std::vector<std::complex<float>>& out)
{
    double sums[4] {};
    for (size_t i = 0; i < window.size(); ++i)
    {
        const float windowed = frame[i] * window[i];
        out[i] = { windowed, 0.0f };
        sums[i % 4] += (double) (windowed * windowed);
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}
}

SpectralFeatures computeSpectralFeatures (const float* x, int n, double sampleRate, const CancelCallback& cancel)
{
    SpectralFeatures features;
    const int hop = features.hop, size = features.frameSize;
    // Only whole frames count. With 1024-sample frames and a hop of 256, 1023 samples give 0
    // frames, 1279 give 1 and 1280 give 2.
    const int frames = n >= size ? (n - size) / hop + 1 : 0;
    features.flux.assign ((size_t) frames, 0.0f);
    features.rms.assign ((size_t) frames, 0.0f);
    features.centroid.assign ((size_t) frames, 0.0f);

    const auto window = periodicHann (size);
    // 153600 is 150 x 1024, so the formula holds for 1024-point frames: 48000 Hz gives 3.2, hence
    // bin 3. The cap of 513 keeps the cast in range at very low rates and leaves the bin loops
    // empty.
    const int firstBin = (int) std::min (153600.0 / sampleRate, lastBin + 1.0); // the bin of 150 Hz, rounded down
    const double binHz = sampleRate / size;
    std::vector<float> previous ((size_t) lastBin + 1, 0.0f);
    std::vector<std::complex<float>> spectrum ((size_t) size);

    std::vector<float> magnitude ((size_t) lastBin + 1), level ((size_t) lastBin + 1);

    for (int j = 0; j < frames; ++j)
    {
        if (j % cancelEveryFrames == 0 && cancel && cancel())
            return {};

        const double energy = windowFrame (x + (size_t) j * (size_t) hop, window, spectrum);
        fftRadix2 (spectrum);

        // hypot of two floats, as the C library computes it: the root in double.
        for (int k = firstBin; k <= lastBin; ++k)
        {
            const double re = spectrum[(size_t) k].real(), im = spectrum[(size_t) k].imag();
            magnitude[(size_t) k] = (float) std::sqrt (re * re + im * im) / (float) size;
        }
        for (int k = firstBin; k <= lastBin; ++k)
            level[(size_t) k] = std::log1p (20.0f * magnitude[(size_t) k]);

        double flux = 0.0, weighted = 0.0, total = 0.0;
        for (int k = firstBin; k <= lastBin; ++k)
        {
            const float rise = level[(size_t) k] - previous[(size_t) k];
            if (rise > 0.0f)
                flux += (double) rise;
            weighted += k * binHz * magnitude[(size_t) k];
            total += magnitude[(size_t) k];
        }
        // Must follow the flux loop, which still needs the old levels. Since previous starts at
        // zero, frame 0 reports the sum of its own levels as flux.
        std::copy (level.begin() + firstBin, level.end(), previous.begin() + firstBin);

        features.flux[(size_t) j] = (float) flux;
        features.rms[(size_t) j] = (float) std::sqrt (energy / windowEnergy);
        // A nearly silent frame gets 0 Hz instead of a quotient of two tiny sums.
        features.centroid[(size_t) j] = total > 1e-9 ? (float) (weighted / total) : 0.0f;
    }

    return features;
}
