#include "engine/render/PitchShift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

std::vector<float> sine (double frequency, double sampleRate, int count, float amplitude = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (twoPi * frequency * i / sampleRate));
    return x;
}

// Frequency of the strongest partial near `guess` in x[from, to): the maximum of
// the Blackman-Harris windowed spectrum, found by a grid and a golden-section search.
double measureFrequency (const std::vector<float>& x, std::size_t from, std::size_t to, double sampleRate, double guess)
{
    std::vector<double> segment (to - from);
    const auto n = segment.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const double p = twoPi * static_cast<double> (i) / static_cast<double> (n - 1);
        segment[i] = x[from + i] * (0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2 * p) - 0.01168 * std::cos (3 * p));
    }
    const auto power = [&] (double f)
    {
        const double stepRe = std::cos (twoPi * f / sampleRate), stepIm = std::sin (twoPi * f / sampleRate);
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

double rms (const float* x, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (count));
}
} // namespace

// Steady sines land on the requested pitch across the vocal range, both ways, at
// both common rates, with their level kept.
TEST (PitchShift, ShiftedSinesLandOnThePitch)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const double frequency : { 100.0, 110.0, 220.0, 440.0, 1000.0, 4000.0 })
            for (const float semitones : { -12.0f, -5.0f, -0.3f, 7.0f, 12.0f })
            {
                const int count = static_cast<int> (0.6 * rate);
                const auto shifted = pitchShiftKeepLength (sine (frequency, rate, count).data(), count, rate, semitones);
                ASSERT_EQ (shifted.size(), static_cast<std::size_t> (count));
                const auto from = static_cast<std::size_t> (count / 4), to = static_cast<std::size_t> (3 * count / 4);
                const double expected = frequency * std::pow (2.0, semitones / 12.0);
                const double cents = 1200.0 * std::log2 (measureFrequency (shifted, from, to, rate, expected) / expected);
                EXPECT_LT (std::abs (cents), 2.0) << frequency << " Hz " << semitones << " st at " << rate;
                const double level = rms (shifted.data() + from, to - from) / (0.5 / std::sqrt (2.0));
                EXPECT_NEAR (level, 1.0, 0.12) << frequency << " Hz " << semitones << " st at " << rate;
            }
}

// Above 8000 Hz / sqrt(factor) partials move by as much as a partial at that
// limit: 8 kHz up a fifth at 44.1 kHz lands at 11256.8 Hz, not 11986 Hz.
TEST (PitchShift, PartialsAboveTheHarmonicLimitMoveByAConstantAmount)
{
    const double rate = 44100.0;
    const int count = 26460;
    const auto shifted = pitchShiftKeepLength (sine (8000.0, rate, count).data(), count, rate, 7.0f);
    const double factor = static_cast<double> (static_cast<float> (std::pow (2.0, 7.0 / 12.0)));
    const double limitHz = 8000.0 / std::sqrt (factor);
    const double expected = 8000.0 + limitHz * (factor - 1.0);
    EXPECT_NEAR (measureFrequency (shifted, 6615, 19845, rate, expected), expected, 0.5);
}

TEST (PitchShift, LengthIsExactAndTinyShiftsCopy)
{
    const auto x = sine (300.0, 44100.0, 5000);
    for (const int count : { 1, 100, 1323, 5000 })
        EXPECT_EQ (pitchShiftKeepLength (x.data(), count, 44100.0, 3.0f).size(), static_cast<std::size_t> (count)) << count;
    EXPECT_TRUE (pitchShiftKeepLength (x.data(), 0, 44100.0, 3.0f).empty());
    EXPECT_TRUE (pitchShiftKeepLength (x.data(), -5, 44100.0, 3.0f).empty());
    EXPECT_EQ (pitchShiftKeepLength (x.data(), 5000, 44100.0, 0.009f), x);
}

// Silence stays exactly silent, and a burst's output is exactly zero outside the
// reach of one frame around it.
TEST (PitchShift, SilenceAndBoundedSupport)
{
    const std::vector<float> zeros (20000, 0.0f);
    const auto silent = pitchShiftKeepLength (zeros.data(), 20000, 44100.0, 7.0f);
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float v) { return v == 0.0f; }));

    const int count = 44100, frame = 5292, begin = 13230, end = 22050;
    std::vector<float> burst (static_cast<std::size_t> (count), 0.0f);
    const auto tone = sine (440.0, 44100.0, count);
    std::copy (tone.begin() + begin, tone.begin() + end, burst.begin() + begin);
    for (const float semitones : { 7.0f, -12.0f, 3.0f })
    {
        const auto shifted = pitchShiftKeepLength (burst.data(), count, 44100.0, semitones);
        for (int i = 0; i < count; ++i)
        {
            if (i >= begin - frame && i < end + frame)
                continue;
            ASSERT_EQ (shifted[static_cast<std::size_t> (i)], 0.0f) << "sample " << i << ", " << semitones << " st";
        }
        EXPECT_GT (rms (shifted.data() + begin, static_cast<std::size_t> (end - begin)), 0.3);
    }
}

// Two runs give the same samples although each engine seeds its jitter anew.
TEST (PitchShift, RunsAreDeterministic)
{
    std::mt19937 rng (5);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    std::vector<float> x (30000);
    for (auto& v : x)
        v = noise (rng);
    EXPECT_EQ (pitchShiftKeepLength (x.data(), 30000, 44100.0, -5.0f), pitchShiftKeepLength (x.data(), 30000, 44100.0, -5.0f));
}

// A quieter copy of the input comes out as the same quieter copy of the output,
// down to -60 dBFS.
TEST (PitchShift, OutputScalesWithTheInput)
{
    std::mt19937 rng (9);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    const int count = 30000;
    auto x = sine (220.0, 44100.0, count, 0.4f);
    for (auto& v : x)
        v += noise (rng);
    const auto reference = pitchShiftKeepLength (x.data(), count, 44100.0, 7.0f);
    const double referenceRms = rms (reference.data(), reference.size());
    for (const float k : { 0.5f, 0.03125f, 0.01f, 0.001f })
    {
        std::vector<float> quiet (x);
        for (auto& v : quiet)
            v *= k;
        const auto shifted = pitchShiftKeepLength (quiet.data(), count, 44100.0, 7.0f);
        double error = 0.0;
        for (std::size_t i = 0; i < shifted.size(); ++i)
            error += std::pow (shifted[i] / k - reference[i], 2.0);
        EXPECT_LT (std::sqrt (error / static_cast<double> (count)) / referenceRms, 1e-4) << "scale " << k;
    }
}
