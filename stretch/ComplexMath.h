#pragma once

#include <complex>

// Plain complex products. std::complex's operator* checks for NaN results and
// calls a library routine, which keeps the hot loops from vectorising.
inline std::complex<float> multiply (std::complex<float> a, std::complex<float> b)
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// a x conj(b)
inline std::complex<float> multiplyConjugate (std::complex<float> a, std::complex<float> b)
{
    return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
}

inline float squaredMagnitude (std::complex<float> a)
{
    return a.real() * a.real() + a.imag() * a.imag();
}
