#pragma once

#include "stretch/MixedRadixFft.h"

#include <complex>
#include <cstddef>
#include <vector>

// Real FFT whose size/2 bins sit half a bin up: bin k is centred on (k + 0.5)/size
// cycles per sample, with no DC and no Nyquist bin.
//   forward: X[k] = sum_n x[n] e^(-2 pi i n (k + 1/2)/size)
//   inverse: y[n] = 2 Re sum_k X[k] e^(+2 pi i n (k + 1/2)/size)
// Neither scales, so inverse(forward(x)) = size x. The basis changes sign every
// size samples: a frame is treated as anti-periodic.
//
// A transform runs in steps: 0 packs (or merges), 1 ... S run the complex plan,
// S + 1 separates (or unpacks).
class HalfBinRealFft
{
public:
    void setSize (std::size_t size);

    std::size_t steps() const { return complexFft.steps() + 2; }

    void forwardStep (std::size_t step, const float* time, std::complex<float>* spectrum);
    void inverseStep (std::size_t step, const std::complex<float>* spectrum, float* time);

private:
    std::size_t bins = 0; // N = size/2
    MixedRadixFft complexFft;
    // N complex values, split (imaginary parts from imaginaryOffset (N)).
    std::vector<float> packedSpectrum;
    std::vector<float> packedTime;
    // The twiddles split: all real parts, then all imaginary parts.
    std::vector<float> splitTwiddles; // -i e^(-i pi (k + 1/2)/N), k <= N/2
    std::vector<float> packTwiddles;  // e^(-i pi j/N), j < N
};
