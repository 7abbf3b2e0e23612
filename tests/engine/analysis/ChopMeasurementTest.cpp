/*
 * Covers the steps that turn a stretch of audio into a scored chop: detectPitch and spanRms on raw
 * samples, measureSegment, which fills a ChopInfo or drops the segment, and scoreCandidates, which
 * rates a list of them. Inputs are synthetic, so the expected pitch, level and score can be worked
 * out by hand. measureSegment also needs the SpectralFeatures of the same signal, which are
 * computed first. An unpitched result is a value, 0 Hz and note -1, whereas a dropped segment is
 * an empty result.
 */
#include "engine/analysis/ChopMeasurement.h"

#include "tests/engine/SyntheticVocal.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr double sr = 44100.0;

std::vector<float> sine (double hz, int n, float amplitude = 0.5f, double rate = sr)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * hz * i / rate);
    return x;
}
}

TEST (DetectPitch, SinesAreFoundWithoutOctaveErrors)
{
    const struct { double hz, rate; int window; } cases[] {
        { 440.0, 44100.0, 3528 }, { 220.0, 44100.0, 3528 }, { 110.0, 44100.0, 2048 },
        { 880.0, 48000.0, 2048 }, { 75.0, 44100.0, 3528 },
    };
    for (const auto& c : cases)
    {
        const auto x = sine (c.hz, c.window, 0.5f, c.rate);
        // An impossible clarity, so the later check proves that detectPitch wrote it.
        float clarity = -1.0f;
        const float hz = detectPitch (x.data(), c.window, c.rate, clarity);
        // Comparing in semitones makes the tolerance equally strict at every pitch; an octave
        // error would be off by 12 against the 0.02 allowed.
        const float midi = 12.0f * std::log2 (hz / 440.0f) + 69.0f;
        EXPECT_NEAR (midi, 12.0 * std::log2 (c.hz / 440.0) + 69.0, 0.02) << c.hz;
        EXPECT_GT (clarity, 0.9f) << c.hz;
    }
}

TEST (DetectPitch, UnpitchedInputs)
{
    float clarity = -1.0f;

    const std::vector<float> dc (2048, 0.3f);
    EXPECT_EQ (detectPitch (dc.data(), 2048, sr, clarity), 0.0f);
    EXPECT_EQ (clarity, 0.0f);

    // 511 samples hold about five periods of a clean 440 Hz tone, so it is the short window that
    // must cause the refusal, not the signal.
    const auto tone = sine (440.0, 511);
    clarity = -1.0f;
    EXPECT_EQ (detectPitch (tone.data(), 511, sr, clarity), 0.0f);
    EXPECT_EQ (clarity, 0.0f);

    // Too short for two periods of the lowest lag range.
    clarity = -1.0f;
    EXPECT_EQ (detectPitch (tone.data(), 511, 192000.0, clarity), 0.0f);

    std::mt19937 random (3);
    std::normal_distribution<float> gaussian (0.0f, 0.3f);
    std::vector<float> noise (2048);
    for (auto& v : noise)
        v = gaussian (random);
    clarity = -1.0f;
    EXPECT_EQ (detectPitch (noise.data(), 2048, sr, clarity), 0.0f);
    EXPECT_GT (clarity, 0.0f); // the weak best correlation is still reported
    EXPECT_LT (clarity, 0.3f);
}

TEST (SpanRms, MeanSquareRoot)
{
    const std::vector<float> x { 3.0f, -4.0f, 0.0f, 0.0f };
    // (9 + 16) / 2 = 12.5; taking in the two trailing zeros would give 6.25 instead.
    EXPECT_FLOAT_EQ (spanRms (x.data(), 2), std::sqrt (12.5f));
    // An empty or negative span yields 0 instead of dividing by its length.
    EXPECT_EQ (spanRms (x.data(), 0), 0.0f);
    EXPECT_EQ (spanRms (x.data(), -3), 0.0f);
}

TEST (ScoreCandidates, WeightsOfClarityLoudnessAttackLengthAndBrightness)
{
    // Clarity 1, the loudest rms and onset strength 1 unless stated.
    const struct { float lengthMs, centroidHz, clarity, rmsShare, onset, expected; } cases[] {
        { 230, 3000, 1, 1, 1, 1.00f },
        { 230, 3500, 1, 1, 1, 1.00f }, // exactly 3500 Hz costs nothing
        { 230, 6000, 1, 1, 1, 0.65f },
        { 230, 9000, 1, 1, 1, 0.65f },
        { 480, 3000, 1, 1, 1, 0.85f },
        { 105, 3000, 1, 1, 1, 0.925f },
        { 230, 3000, 0, 0.25f, 0, 0.31f }, // 0.32 x sqrt (0.25) + 0.15
    };
    // The rows fit a length share of 0.15 that is full at 230 ms and fades linearly over 250 ms:
    // 105 ms is 125 ms away and loses half, 0.075, while 480 ms loses it all. Brightness costs
    // 0.35 at 6000 Hz and no more at 9000 Hz.
    for (const auto& c : cases)
    {
        // Loudness is rated relative to the loudest candidate, so a second one at rms 1 turns
        // rmsShare into a true share.
        std::vector<ChopInfo> candidates (2);
        candidates[0].rms = c.rmsShare;
        // Adding 0.5 rounds to the nearest sample: 105 ms is 4630.5 samples and becomes 4631.
        candidates[0].end = (int) (c.lengthMs * sr / 1000.0 + 0.5);
        candidates[0].centroidHz = c.centroidHz;
        candidates[0].pitchClarity = c.clarity;
        candidates[0].onsetStrength = c.onset;
        candidates[1].rms = 1.0f; // sets the loudest rms
        scoreCandidates (candidates, sr);
        EXPECT_NEAR (candidates[0].score, c.expected, 1e-3f) << c.lengthMs << " " << c.centroidHz;
    }
}

TEST (MeasureSegment, PitchLoudnessAndDrop)
{
    const auto x = renderSyllables ({ { 0.0, 0.3, 440.0, 0.5f } }, sr, 0.5);
    const int end = (int) (0.3 * sr);
    const auto features = computeSpectralFeatures (x.getReadPointer (0), x.getNumSamples(), sr, {});

    const auto chop = measureSegment (x.getReadPointer (0), sr, 0, end, 0, 0.7f, features, 0.01f);
    ASSERT_TRUE (chop);
    EXPECT_EQ (chop->start, 0);
    EXPECT_EQ (chop->end, end);
    EXPECT_FLOAT_EQ (chop->onsetStrength, 0.7f);
    // The tolerance is tight enough to exclude an rms over the whole segment, which the attack and
    // the 60 ms release would pull down to about 0.329.
    EXPECT_NEAR (chop->rms, 0.5f / std::sqrt (2.0f), 0.01f);
    EXPECT_NEAR (chop->midiNote, 69.0f, 0.02f);
    EXPECT_NEAR (chop->centroidHz, 440.0f, 30.0f);

    // Quieter than half the gate: dropped.
    EXPECT_FALSE (measureSegment (x.getReadPointer (0), sr, 0, end, 0, 0.7f, features, 0.8f));
}

TEST (MeasureSegment, ClearerLaterWindowWinsOverNoisyAttack)
{
    // Noise up to where the second window starts, then a steady 330 Hz tone.
    const int end = (int) (0.3 * sr);
    auto x = sine (330.0, end);
    std::mt19937 random (5);
    std::normal_distribution<float> gaussian (0.0f, 0.5f);
    // Overwrites the first 3748 samples, about 85 ms, and leaves the tone after them untouched.
    for (int i = 0; i < 1102 + 2646; ++i)
        x[(size_t) i] = gaussian (random);

    const auto features = computeSpectralFeatures (x.data(), end, sr, {});
    // A gate of 0 keeps loudness from dropping the segment, so only the choice of pitch window is
    // tested.
    const auto chop = measureSegment (x.data(), sr, 0, end, 0, 0.5f, features, 0.0f);
    ASSERT_TRUE (chop);
    EXPECT_NEAR (chop->pitchHz, 330.0f, 1.0f);
    EXPECT_GT (chop->pitchClarity, 0.9f);

    // Pure noise keeps the candidate, unpitched.
    for (auto& v : x)
        v = gaussian (random);
    const auto noisy = measureSegment (x.data(), sr, 0, end, 0, 0.5f, features, 0.0f);
    // Lack of pitch alone must not drop a segment; the result stays usable and carries the
    // unpitched markers.
    ASSERT_TRUE (noisy);
    EXPECT_EQ (noisy->pitchHz, 0.0f);
    EXPECT_EQ (noisy->midiNote, -1.0f);
}
