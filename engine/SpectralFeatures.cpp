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

std::vector<float> periodicHann (int size)
{
    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * 3.14159265358979f * (float) i / (float) size);
    return window;
}
}

SpectralFeatures computeSpectralFeatures (const float* x, int n, double sampleRate, const CancelCallback& cancel)
{
    SpectralFeatures features;
    const int hop = features.hop, size = features.frameSize;
    const int frames = n >= size ? (n - size) / hop + 1 : 0;
    features.flux.assign ((size_t) frames, 0.0f);
    features.rms.assign ((size_t) frames, 0.0f);
    features.centroid.assign ((size_t) frames, 0.0f);

    const auto window = periodicHann (size);
    const int firstBin = (int) std::min (153600.0 / sampleRate, lastBin + 1.0); // the bin of 150 Hz, rounded down
    const double binHz = sampleRate / size;
    std::vector<float> previous ((size_t) lastBin + 1, 0.0f);
    std::vector<std::complex<float>> spectrum ((size_t) size);

    for (int j = 0; j < frames; ++j)
    {
        if (j % cancelEveryFrames == 0 && cancel && cancel())
            return {};

        const float* frame = x + (size_t) j * (size_t) hop;
        double energy = 0.0;
        for (int i = 0; i < size; ++i)
        {
            const float windowed = frame[i] * window[(size_t) i];
            spectrum[(size_t) i] = { windowed, 0.0f };
            energy += (double) (windowed * windowed);
        }

        fftRadix2 (spectrum);

        double flux = 0.0, weighted = 0.0, total = 0.0;
        for (int k = firstBin; k <= lastBin; ++k)
        {
            const float magnitude = std::hypot (spectrum[(size_t) k].real(), spectrum[(size_t) k].imag()) / (float) size;
            const float level = std::log1p (20.0f * magnitude);
            if (level - previous[(size_t) k] > 0.0f)
                flux += (double) (level - previous[(size_t) k]);
            previous[(size_t) k] = level;
            weighted += k * binHz * magnitude;
            total += magnitude;
        }

        features.flux[(size_t) j] = (float) flux;
        features.rms[(size_t) j] = (float) std::sqrt (energy / windowEnergy);
        features.centroid[(size_t) j] = total > 1e-9 ? (float) (weighted / total) : 0.0f;
    }

    return features;
}
