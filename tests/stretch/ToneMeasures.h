#pragma once

// Test material and measures for pitch and time changes: steady sines, the precise
// frequency of a partial and the RMS level of a stretch of samples.

#include <cmath>
#include <cstddef>
#include <vector>

constexpr double toneTwoPi = 6.283185307179586476925286766559;

inline std::vector<float> sine (double frequency, double sampleRate, int count, float amplitude = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (toneTwoPi * frequency * i / sampleRate));
    return x;
}

// Frequency of the strongest partial near `guess` in x[from, to): the maximum of
// the Blackman-Harris windowed spectrum, found by a grid and a golden-section search.
inline double measureFrequency (const std::vector<float>& x, std::size_t from, std::size_t to, double sampleRate, double guess)
{
    std::vector<double> segment (to - from);
    const auto n = segment.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const double p = toneTwoPi * static_cast<double> (i) / static_cast<double> (n - 1);
        segment[i] = x[from + i] * (0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2 * p) - 0.01168 * std::cos (3 * p));
    }
    const auto power = [&] (double f)
    {
        const double stepRe = std::cos (toneTwoPi * f / sampleRate), stepIm = std::sin (toneTwoPi * f / sampleRate);
        double unitRe = 1.0, unitIm = 0.0, sumRe = 0.0, sumIm = 0.0;
        for (const auto v : segment)
        {
            sumRe += v * unitRe;
            sumIm += v * unitIm;
            const double re = unitRe * stepRe - unitIm * stepIm;
            unitIm = unitRe * stepIm + unitIm * stepRe;
            unitRe = re;
        }
        return sumRe * sumRe + sumIm * sumIm;
    };
    const double lo = guess * 0.97, hi = guess * 1.03, cell = (hi - lo) / 120.0;
    double best = lo;
    for (int i = 0; i <= 120; ++i)
        if (power (lo + cell * i) > power (best))
            best = lo + cell * i;
    double a = best - cell, b = best + cell;
    for (int i = 0; i < 40; ++i)
    {
        const double m1 = a + (b - a) * 0.382, m2 = a + (b - a) * 0.618;
        if (power (m1) > power (m2))
            b = m2;
        else
            a = m1;
    }
    return 0.5 * (a + b);
}

inline double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}

inline double rms (const float* x, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (count));
}
