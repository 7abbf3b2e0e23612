#include "engine/analysis/AnalysisFeatures.h"

#include "engine/analysis/AnalysisFft.h"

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
    std::vector<double> binHz ((size_t) lastBin + 1);
    for (int k = 0; k <= lastBin; ++k)
        binHz[(size_t) k] = k * (sampleRate / size);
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
            flux += (double) std::max (level[(size_t) k] - previous[(size_t) k], 0.0f); // rises only
            weighted += binHz[(size_t) k] * magnitude[(size_t) k];
            total += magnitude[(size_t) k];
        }
        std::copy (level.begin() + firstBin, level.end(), previous.begin() + firstBin);

        features.flux[(size_t) j] = (float) flux;
        features.rms[(size_t) j] = (float) std::sqrt (energy / windowEnergy);
        features.centroid[(size_t) j] = total > 1e-9 ? (float) (weighted / total) : 0.0f;
    }

    return features;
}
