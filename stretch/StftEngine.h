#pragma once

#include "stretch/HalfBinRealFft.h"

#include <complex>
#include <cstddef>
#include <vector>

enum class TaperKind
{
    keepShape,        // only the window interval changes
    confinedGaussian,
    kaiser
};

// Transform length for a frame of n samples: a power of two times 1, 3 or 5, at
// least n and a multiple of 4.
std::size_t stftFftSize (std::size_t n);

// Kaiser shape parameter for frames of frameLength samples hopLength apart.
double kaiserBeta (std::size_t frameLength, std::size_t hopLength);

// The raw, unnormalised tapers (maximum 1).
void makeKaiserWindow (float* window, std::size_t frameLength, std::size_t hopLength);
void makeConfinedGaussianWindow (float* window, std::size_t frameLength, std::size_t interval);

// Framing layer of the stretcher: per channel a ring of recent input and a ring of
// pending output, windowed half-bin transforms between them, and a ring of summed
// window products by which every output sample is divided when read. Sample 0 of
// a transform frame is the window's peak; the samples before it are stored at the
// top of the frame with their sign inverted (the half-bin basis is anti-periodic).
// Allocates only in configure.
class StftEngine
{
public:
    void configure (std::size_t inChannels, std::size_t outChannels, std::size_t frameLength, std::size_t extraHistory,
                    std::size_t windowInterval, std::size_t fftSizeHint);
    void setWindow (std::size_t hopLength, TaperKind taper);
    void reset (float normaliserScale);

    void pushInput (std::size_t channel, std::size_t offset, std::size_t count, const float* source);
    void analyse (std::size_t channel, std::size_t offset) { analyse (channel, offset, spectrum (channel)); }
    void synthesise (std::size_t channel) { synthesise (channel, spectrum (channel)); }
    // The same with the spectrum elsewhere. A frame of zeros has a zero spectrum:
    // analyse then skips the transform and returns true.
    bool analyse (std::size_t channel, std::size_t offset, std::complex<float>* destination);
    void synthesise (std::size_t channel, const std::complex<float>* source);
    void addWindowSum();
    void pullOutput (std::size_t channel, std::size_t offset, std::size_t count, float* dest) const;
    void advanceOutput (std::size_t count);

    std::complex<float>* spectrum (std::size_t channel) { return spectra.data() + channel * bins; }

    HalfBinRealFft fft;
    std::size_t inChannels = 0;
    std::size_t outChannels = 0;
    std::size_t frameLength = 0;
    std::size_t ringLength = 0;
    std::size_t fftSize = 0;
    std::size_t bins = 0;
    std::size_t hopLength = 0;
    std::vector<float> inputRing;  // channel c at [c ringLength, (c + 1) ringLength)
    std::size_t inputWritePos = 0;
    std::vector<float> outputRing; // not yet normalised; channel c at [c frameLength, (c + 1) frameLength)
    std::size_t outputPos = 0;
    std::vector<float> windowSum;  // shared by all channels
    std::vector<float> analysisWindow;
    std::vector<float> synthesisWindow;
    std::size_t analysisPeak = 0;
    std::size_t synthesisPeak = 0;
    std::vector<std::complex<float>> spectra; // channel c at [c bins, (c + 1) bins)
    std::vector<float> timeBuffer;
    // 0: the constant fftSize; 1: fftSize x synthesis window; 2: fftSize x both windows.
    int windowSumMode = 2;
};
