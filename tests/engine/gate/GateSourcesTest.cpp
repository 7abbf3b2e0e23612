/*
 * Checks the sounds a gate can be fed with: a synth chord, the whole vocal and a held piece of one
 * chop, along with the choice of the chord's root and of the clearest chop. The chord is compared
 * sample by sample with a plain reference built here. The vocal renders start from sine waves, so
 * that pitch, length and level can be measured on the output.
 */
#include "engine/gate/GateSources.h"
#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
constexpr double rate = 44100.0;

// Switches off pitch shift, key, drive and room, so that a test sees the effect of just the
// settings it changes itself. keepLength keeps its default unless a test sets it.
RenderSettings plainSettings()
{
    RenderSettings settings;
    settings.pitchSemitones = 0.0f;
    settings.keyRoot = -1;
    settings.drive = 0.0f;
    settings.room = 0.0f;
    return settings;
}

juce::AudioBuffer<float> sineVocal (int samples, double hz)
{
    juce::AudioBuffer<float> vocal (1, samples);
    for (int i = 0; i < samples; ++i)
        vocal.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return vocal;
}

// Frequency from rising zero crossings over [from, to).
double zeroCrossingHz (const float* x, int from, int to)
{
    int first = -1, last = -1, crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    // n rising crossings span n - 1 periods: 101 crossings over 10,000 samples give 100 * 44100 /
    // 10000 = 441 Hz. With fewer than two there is no period to measure and the result is 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// The ratio is 0 for a constant signal and close to 4 for one that flips its sign at each sample.
// It looks at the first channel and needs a signal that is not silent, since it divides by the
// total energy.
double highBandShare (const juce::AudioBuffer<float>& buffer)
{
    // The first difference weights energy by frequency: a crude high band.
    double total = 0.0, high = 0.0;
    const auto* x = buffer.getReadPointer (0);
    for (int i = 1; i < buffer.getNumSamples(); ++i)
    {
        total += (double) x[i] * x[i];
        high += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    return high / total;
}
} // namespace

// A key from 0 to 11 wins over the chop note and gives 48 plus the key. Otherwise the chop note is
// rounded and moved by octaves until it lies in 45 to 60: 73.4 becomes 73, 61, then 49, and 20
// becomes 56. A note already in the range stays, so 60 is not lowered to 48. With neither key nor
// note the root is 57.
TEST (SynthStabRoot, KeyChopOrFallbackFoldedIntoRange)
{
    struct Case { int keyRoot; float chopNote; int root; };
    const Case cases[] = {
        { 0, 73.4f, 48 },  { 11, -1.0f, 59 }, { -1, 73.4f, 49 }, { -1, -1.0f, 57 }, { -1, 61.0f, 49 },
        { -1, 60.0f, 60 }, { -1, 45.0f, 45 }, { -1, 44.0f, 56 }, { -1, 33.0f, 45 }, { -1, 20.0f, 56 },
        { -1, 72.5f, 60 }, // 72.5 rounds to even 72
        { -1, 73.5f, 50 }, // 73.5 rounds to even 74
    };
    for (const auto& c : cases)
        EXPECT_EQ (synthStabRoot (c.keyRoot, c.chopNote), c.root) << c.keyRoot << " " << c.chopNote;
}

// The key's own mode matters for scale 4 alone. For scales 0 to 3 the flag is set to the opposite
// of the expected answer, so code that followed it would fail.
TEST (SynthStabRoot, MinorForMinorScalesAndMinorChromaticKeys)
{
    struct Case { int scale; bool keyIsMinor; bool minor; };
    const Case cases[] = { { 0, false, true },  { 1, true, false }, { 2, false, true },
                           { 3, true, false },  { 4, true, true },  { 4, false, false } };
    for (const auto& c : cases)
        EXPECT_EQ (synthStabIsMinor (c.scale, c.keyIsMinor), c.minor) << c.scale << " " << c.keyIsMinor;
}

TEST (ClearestChop, GreatestClarityAndEarlierOnATie)
{
    std::vector<ChopInfo> chops (4);
    const float clarity[] = { 0.5f, 0.9f, 0.9f, 0.2f };
    for (size_t i = 0; i < chops.size(); ++i)
    {
        chops[i].pitchClarity = clarity[i];
        // The start doubles as an index, which shows which of the two chops with clarity 0.9 was
        // returned.
        chops[i].start = (int) i;
    }
    EXPECT_EQ (clearestChop (chops).start, 1);
}

TEST (RenderSynthStab, MatchesSawsFromTheSeededPhases)
{
    // Reference: the literal per-sample form, phases from a Random seeded with 1234 in note order.
    const double seconds = 0.1;
    const int count = (int) (rate * seconds);
    const int notes[] = { 45, 48, 52, 57 }; // A minor
    juce::Random random (1234);
    // Four notes with three saws each. The phases are drawn in that order from the seeded
    // generator, so another order would change every sample that follows.
    double phase[12];
    for (auto& p : phase)
        p = random.nextDouble();

    Biquad filters[2];
    for (auto& filter : filters)
    {
        filter.reset();
        // A brightness of 0.25 puts the cutoff at 600 + 1500 = 2100 Hz. Left and right need
        // separate filters because each carries state from sample to sample.
        makeLowPass (filter, rate, 600.0f + 6000.0f * 0.25f, 0.9f);
    }

    juce::AudioBuffer<float> expected (2, count);
    for (int i = 0; i < count; ++i)
    {
        float left = 0.0f, right = 0.0f;
        for (int saw = 0; saw < 12; ++saw)
        {
            // saw / 3 picks the note, and saw % 3 - 1 gives -1, 0 or 1, which detunes the saws by
            // 9 cents down, none or 9 cents up.
            const double pitch = notes[saw / 3] + (saw % 3 - 1) * 0.09;
            // The phase moves on before the sample is taken. For the middle saw of note 57 the
            // step is 220 / 44100, about 0.005 of a cycle, so a single subtraction is enough to
            // wrap it.
            phase[saw] += 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0) / rate;
            if (phase[saw] >= 1.0)
                phase[saw] -= 1.0;
            const auto value = (float) (2.0 * phase[saw] - 1.0);
            // The lower saw leans left and the upper one right, as the right channel reads the
            // weights backwards. 1.0f - 0.8f is not quite the same float as 0.2f, and the
            // comparison below is exact.
            const float weights[] = { 0.8f, 0.5f, 1.0f - 0.8f };
            left += weights[saw % 3] * value;
            right += weights[2 - saw % 3] * value;
        }
        expected.setSample (0, i, filters[0].process (left / 12.0f));
        expected.setSample (1, i, filters[1].process (right / 12.0f));
    }
    for (int c = 0; c < 2; ++c)
        applyFades (expected.getWritePointer (c), count, rate, 5.0f, 20.0f);
    // Comes after the fades, so the peak is set on the finished shape; the other order could leave
    // it below -3 dB.
    normaliseToDecibels (expected, -3.0f);

    const auto out = renderSynthStab (rate, seconds, 45, true, 0.25f);
    ASSERT_EQ (out.getNumChannels(), 2);
    ASSERT_EQ (out.getNumSamples(), count);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count; ++i)
            ASSERT_EQ (out.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
}

TEST (RenderSynthStab, PeakAndBrightness)
{
    const auto dark = renderSynthStab (rate, 0.5, 48, false, 0.0f);
    const auto bright = renderSynthStab (rate, 0.5, 48, false, 1.0f);
    // -3 dB is 10^(-3 / 20), about 0.70795, whatever the brightness. Equal peaks also keep the
    // comparison of the two sounds fair.
    EXPECT_NEAR (dark.getMagnitude (0, dark.getNumSamples()), 0.707946f, 1e-5f);
    EXPECT_NEAR (bright.getMagnitude (0, bright.getNumSamples()), 0.707946f, 1e-5f);
    EXPECT_LT (highBandShare (dark), 0.25 * highBandShare (bright));

    EXPECT_EQ (renderSynthStab (rate, 0.0, 48, false, 0.5f).getNumSamples(), 0);
}

TEST (RenderWholeVocal, ShiftsByPitchWithoutSnapInBothModes)
{
    const auto vocal = sineVocal ((int) (4.0 * rate), 440.0);
    // Eight beats at 135 BPM, about 3.56 seconds, which is a little shorter than the vocal.
    const double seconds = 480.0 / 135.0;
    const int count = (int) (rate * seconds);

    for (bool keepLength : { true, false })
    {
        auto settings = plainSettings();
        settings.pitchSemitones = 5.0f;
        settings.keyRoot = 0; // a snap would have no effect without a chop note; pitch is taken as is
        settings.keepLength = keepLength;

        const auto out = renderWholeVocal (vocal, rate, 1000, seconds, settings);
        ASSERT_EQ (out.getNumSamples(), count) << keepLength;
        // Five semitones up is a factor of about 1.335. If the shift also shortens the vocal, its
        // 4 seconds become about 3, or some 132,000 samples, so a window ending at 120,000 still
        // holds sound.
        const double hz = zeroCrossingHz (out.getReadPointer (0), 20000, 120000);
        EXPECT_NEAR (hz, 440.0 * std::pow (2.0, 5.0 / 12.0), 4.0) << keepLength;
    }
}

TEST (RenderWholeVocal, ShortVocalLeavesTrailingSilence)
{
    const auto vocal = sineVocal ((int) rate, 880.0);
    const auto out = renderWholeVocal (vocal, rate, 0, 2.0, plainSettings());
    ASSERT_EQ (out.getNumSamples(), (int) (2.0 * rate));
    EXPECT_GT (out.getMagnitude (0, 0, (int) rate), 0.5f);
    // The quiet part is measured from 1.2 seconds, not 1.0, which leaves room for the sound to die
    // away after the vocal ends.
    EXPECT_LT (out.getMagnitude (0, (int) (1.2 * rate), (int) (0.8 * rate)), 1e-3f);

    // An empty vocal gives an empty result rather than two seconds of silence, and so does a
    // length of zero.
    EXPECT_EQ (renderWholeVocal (juce::AudioBuffer<float> (1, 0), rate, 0, 2.0, plainSettings()).getNumSamples(), 0);
    EXPECT_EQ (renderWholeVocal (vocal, rate, 0, 0.0, plainSettings()).getNumSamples(), 0);
}

TEST (RenderVocalHold, ChopsUnderFiftyMillisecondsGiveNothing)
{
    const auto vocal = sineVocal ((int) rate, 440.0);
    const int minimum = (int) (0.05 * rate);

    // Tests both sides of the limit: 2204 samples give nothing and 2205 give the full second. The
    // empty result still has two channels.
    for (int length : { minimum - 1, minimum })
    {
        ChopInfo chop;
        chop.start = 1000;
        chop.end = 1000 + length;
        const auto out = renderVocalHold (vocal, rate, chop, 1.0, plainSettings());
        EXPECT_EQ (out.getNumChannels(), 2);
        EXPECT_EQ (out.getNumSamples(), length < minimum ? 0 : (int) rate) << length;
    }
}

TEST (RenderVocalHold, ChopAtTheVocalsEndStaysInsideIt)
{
    // A 60 ms chop ending on the last sample: the 40 ms held segment would reach 10 ms past
    // the vocal. The vocal is mono so an over-read leaves the buffer (caught under ASan).
    const int length = (int) rate;
    const auto vocal = sineVocal (length, 440.0);

    for (bool keepLength : { true, false })
        for (int chopLength : { (int) (0.05 * rate), (int) (0.06 * rate), (int) (0.069 * rate) })
        {
            ChopInfo chop;
            // The end is exclusive, so a chop ending at the vocal's length includes its last
            // sample.
            chop.start = length - chopLength;
            chop.end = length;
            // Note 69 is 440 Hz, the pitch of the sine, so the chop's stated note agrees with its
            // sound.
            chop.midiNote = 69.0f;
            auto settings = plainSettings();
            settings.keepLength = keepLength;
            settings.pitchSemitones = -7.0f;

            const auto out = renderVocalHold (vocal, rate, chop, 2.0, settings);
            ASSERT_EQ (out.getNumSamples(), (int) (2.0 * rate)) << keepLength << " " << chopLength;
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << i;
            // Guards against a render that stays inside the vocal by producing silence.
            EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.5f);
        }
}
