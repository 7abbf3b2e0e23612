#pragma once

#include <complex>
#include <vector>

// In-place forward FFT (kernel e^(-2 pi i k n / N)), unscaled. The length must be a
// power of two.
void fftRadix2 (std::vector<std::complex<float>>& data);
