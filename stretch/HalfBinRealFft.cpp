#include "stretch/HalfBinRealFft.h"

#include "stretch/ComplexMath.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double halfPi = 1.5707963267948966192313216916398;

std::complex<float> unitFromAngle (double angle)
{
    const auto a = static_cast<float> (angle);
    return { std::cos (a), std::sin (a) };
}
} // namespace

void HalfBinRealFft::setSize (std::size_t size)
{
    const auto n = size / 2;
    complexFft.setSize (n);
    packedSpectrum.assign (2 * n, 0.0f);
    packedTime.assign (2 * n, 0.0f);

    splitTwiddles.resize (size / 4 + 1);
    for (std::size_t k = 0; k < splitTwiddles.size(); ++k)
        splitTwiddles[k] = unitFromAngle ((-twoPi / static_cast<double> (size)) * (static_cast<double> (k) + 0.5) - halfPi);

    packTwiddles.resize (n);
    for (std::size_t j = 0; j < n; ++j)
        packTwiddles[j] = unitFromAngle ((static_cast<double> (j) * -twoPi) / static_cast<double> (size));
}

void HalfBinRealFft::forwardStep (std::size_t step, const float* time, std::complex<float>* spectrum)
{
    const auto n = packTwiddles.size();
    float* timeRe = packedTime.data();
    float* timeIm = packedTime.data() + n;
    float* specRe = packedSpectrum.data();
    float* specIm = packedSpectrum.data() + n;
    const auto complexSteps = complexFft.steps();

    if (step == 0)
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            const auto z = multiply ({ time[2 * j], time[2 * j + 1] }, packTwiddles[j]);
            timeRe[j] = z.real();
            timeIm[j] = z.imag();
        }
    }
    else if (step <= complexSteps)
    {
        complexFft.forwardStep (complexFft.step (step - 1), timeRe, timeIm, specRe, specIm);
    }
    else
    {
        // Bins k and N - 1 - k are conjugate partners; the last pass rewrites the
        // middle pair with the same values up to rounding.
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            const auto partner = n - 1 - k;
            const std::complex<float> e (0.5f * (specRe[k] + specRe[partner]), 0.5f * (specIm[k] - specIm[partner]));
            const std::complex<float> d (0.5f * (specRe[k] - specRe[partner]), 0.5f * (specIm[k] + specIm[partner]));
            const auto q = multiply (d, splitTwiddles[k]);
            spectrum[k] = e + q;
            spectrum[partner] = { e.real() - q.real(), q.imag() - e.imag() };
        }
    }
}

void HalfBinRealFft::inverseStep (std::size_t step, const std::complex<float>* spectrum, float* time)
{
    const auto n = packTwiddles.size();
    float* timeRe = packedTime.data();
    float* timeIm = packedTime.data() + n;
    float* specRe = packedSpectrum.data();
    float* specIm = packedSpectrum.data() + n;
    const auto complexSteps = complexFft.steps();

    if (step == 0)
    {
        // Yields twice the packed spectrum of the forward direction.
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            const auto partner = n - 1 - k;
            const auto a = spectrum[k];
            const auto b = std::conj (spectrum[partner]);
            const auto e = a + b;
            const auto q = multiplyConjugate (a - b, splitTwiddles[k]);
            specRe[k] = e.real() + q.real();
            specIm[k] = e.imag() + q.imag();
            specRe[partner] = e.real() - q.real();
            specIm[partner] = q.imag() - e.imag();
        }
    }
    else if (step <= complexSteps)
    {
        complexFft.inverseStep (complexFft.step (step - 1), specRe, specIm, timeRe, timeIm);
    }
    else
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            const auto v = multiplyConjugate ({ timeRe[j], timeIm[j] }, packTwiddles[j]);
            time[2 * j] = v.real();
            time[2 * j + 1] = v.imag();
        }
    }
}
