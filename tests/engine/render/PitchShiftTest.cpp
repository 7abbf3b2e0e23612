#include "engine/render/PitchShift.h"

#include "tests/stretch/NoiseSignal.h"
#include "tests/stretch/ToneMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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
                const double error = cents (measureFrequency (shifted, from, to, rate, expected), expected);
                EXPECT_LT (std::abs (error), 2.0) << frequency << " Hz " << semitones << " st at " << rate;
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

// A quieter copy of the input comes out as the same quieter copy of the output:
// sample for sample at power-of-two scales, which float arithmetic carries
// exactly, and at the same level and pitch at every other scale.
TEST (PitchShift, OutputScalesWithTheInput)
{
    const double rate = 44100.0;
    const int count = 30000;
    struct Case
    {
        unsigned seed;
        float semitones;
    };
    for (const auto& c : { Case { 1, 7.0f }, Case { 1, -12.0f }, Case { 9, -5.0f } })
    {
        auto x = sine (220.0, rate, count, 0.4f);
        const auto hiss = noise (x.size(), c.seed);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += 0.1f * hiss[i];
        const auto scaledBy = [&x] (float k)
        {
            auto quiet = x;
            for (auto& v : quiet)
                v *= k;
            return quiet;
        };
        const auto reference = pitchShiftKeepLength (x.data(), count, rate, c.semitones);
        const auto from = static_cast<std::size_t> (count / 6), to = static_cast<std::size_t> (5 * count / 6);
        const double referenceLevel = rms (reference.data() + from, to - from);
        const double expectedHz = 220.0 * std::pow (2.0, c.semitones / 12.0);
        const double referenceHz = measureFrequency (reference, from, to, rate, expectedHz);
        SCOPED_TRACE (testing::Message() << "seed " << c.seed << ", " << c.semitones << " st");

        for (int exponent = 1; exponent <= 10; ++exponent)
        {
            const float k = std::ldexp (1.0f, -exponent);
            const auto shifted = pitchShiftKeepLength (scaledBy (k).data(), count, rate, c.semitones);
            for (std::size_t i = 0; i < shifted.size(); ++i)
                ASSERT_EQ (shifted[i], k * reference[i]) << "scale 2^-" << exponent << ", sample " << i;
        }

        for (const float k : { 0.3f, 0.01f, 0.001f })
        {
            const auto shifted = pitchShiftKeepLength (scaledBy (k).data(), count, rate, c.semitones);
            EXPECT_NEAR (rms (shifted.data() + from, to - from) / (k * referenceLevel), 1.0, 0.002) << "scale " << k;
            EXPECT_LT (std::abs (cents (measureFrequency (shifted, from, to, rate, expectedHz), referenceHz)), 0.1) << "scale " << k;
        }
    }
}

// A shifted click stays a click: nearly all of its energy lies within 2 ms of it,
// and 40 ms later it has died away. Each figure is the mean over click positions
// that cover one hop; the limits are about twice what the engine leaves.
TEST (PitchShift, AClickStaysAClick)
{
    const double rate = 44100.0;
    const int count = 26460, near = 88, late = 1764;
    struct Case
    {
        float semitones;
        double spreadLimit, tailLimit; // shares of the output energy
    };
    const Case cases[] = {
        { 3.0f, 0.006, 0.00006 },
        { 7.0f, 0.02, 0.0003 },
        { -5.0f, 0.0066, 0.00008 },
        { -12.0f, 0.009, 0.00018 },
    };

    for (const auto& c : cases)
    {
        const int positions = 16;
        double spread = 0.0, tail = 0.0;
        for (int p = 0; p < positions; ++p)
        {
            const int at = 11025 + p * 83;
            std::vector<float> click (static_cast<std::size_t> (count), 0.0f);
            click[static_cast<std::size_t> (at)] = 0.8f;
            const auto shifted = pitchShiftKeepLength (click.data(), count, rate, c.semitones);

            const auto energy = [&shifted] (int from, int to)
            {
                double sum = 0.0;
                for (auto i = static_cast<std::size_t> (from); i < static_cast<std::size_t> (to); ++i)
                    sum += static_cast<double> (shifted[i]) * shifted[i];
                return sum;
            };
            const double total = energy (0, count);
            spread += (total - energy (at - near, at + near)) / total / positions;
            tail += energy (at + late, count) / total / positions;
        }
        EXPECT_LT (spread, c.spreadLimit) << c.semitones << " st";
        EXPECT_LT (tail, c.tailLimit) << c.semitones << " st";
    }
}
