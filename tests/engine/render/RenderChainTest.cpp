/*
 * Renders chops of synthetic sines through the whole chain and measures what comes out: length,
 * peak, pitch, direction and level over time. The vocals are pure tones, so each expected figure
 * follows from the settings by simple arithmetic. Most tests start from settings that switch off
 * decay, drive and room, then turn on just the feature under test. The output is normalised, so
 * levels are compared as ratios within one render or against the fixed -1 dB peak.
 */
#include "tests/engine/BufferChecks.h"

#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
const double pi = juce::MathConstants<double>::pi;

// Equal temperament with note 69 at 440 Hz: note 57 is an octave lower and gives 220 Hz.
// Fractional notes are allowed.
double noteToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

// One channel of sine, optionally with a linear rise in level.
juce::AudioBuffer<float> sineVocal (int count, double rate, double hz, bool rising = false)
{
    juce::AudioBuffer<float> vocal (1, count);
    for (int i = 0; i < count; ++i)
    {
        // The rising level runs from 0.05 to just under 0.30, so the start and end of a chop can
        // be told apart by energy.
        const double level = rising ? 0.05 + 0.25 * i / count : 0.3;
        vocal.setSample (0, i, (float) (level * std::sin (2.0 * pi * hz * i / rate)));
    }
    return vocal;
}

// A chain that leaves the waveform readable: no decay, drive or room, a low high-pass.
RenderSettings plainSettings()
{
    // Fields not set here keep their RenderSettings defaults, so a test that depends on another
    // one, such as keepLength, sets it itself.
    RenderSettings settings;
    settings.pitchSemitones = 0.0f;
    settings.tight = 0.0f;
    settings.drive = 0.0f;
    settings.room = 0.0f;
    settings.highPassHz = 40.0f;
    return settings;
}

// A midiNote of -1 marks an unpitched chop, whose shift is not snapped to a scale; the requested
// semitones then apply as given.
ChopInfo chopOf (int start, int end, float midiNote = -1.0f)
{
    ChopInfo chop;
    chop.start = start;
    chop.end = end;
    chop.midiNote = midiNote;
    return chop;
}

// Frequency from interpolated upward zero crossings over the middle half of channel 0.
double measuredHz (const juce::AudioBuffer<float>& buffer, double rate)
{
    const auto* x = buffer.getReadPointer (0);
    // The loop reads x[i - 1], so the buffer needs at least four samples for the first index to be
    // 1 or more. Using the middle half keeps the fades out of the measurement.
    const int from = buffer.getNumSamples() / 4, to = 3 * buffer.getNumSamples() / 4;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Straight-line crossing between the two samples: -0.1 followed by 0.3 gives -0.1 /
            // -0.4 = 0.25, a quarter of a sample after i - 1. The divisor can't be zero, since one
            // value is negative and the other is not.
            const double t = (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 periods: crossings at 100, 200 and 300 at 44100 Hz give 2 * 44100
    // / 200 = 441 Hz. With fewer than two there is no period to measure, and 0 makes the caller's
    // pitch check fail.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// Peak of channel 0 over the 10-sample period of a 4410 Hz tone centred on a sample.
float localPeak (const juce::AudioBuffer<float>& buffer, int centre)
{
    // At 44.1 kHz a 4410 Hz tone repeats every 10 samples, so the window holds a full period
    // whatever the phase. The centre must lie at least 5 samples inside the buffer.
    float peak = 0.0f;
    for (int i = centre - 5; i <= centre + 5; ++i)
        peak = std::max (peak, std::abs (buffer.getSample (0, i)));
    return peak;
}

double energy (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    return sum;
}
} // namespace

TEST (RenderChop, LengthFollowsPitchModeLengthAndRoom)
{
    const struct
    {
        const char* what;
        double rate;
        int vocalLength, start, end;
        bool keepLength;
        float pitch, lengthMs, room;
        // In samples. The shifted chop is limited to lengthMs (500 ms is 22050 samples at 44.1
        // kHz), raised to the 30 ms floor, and only then does room add its tail.
        int expected;
    } cases[] = {
        { "20 ms chop gets the 30 ms floor", 44100, 44100, 1000, 1882, true, 0, 220, 0, 1323 },
        { "long chop, 220 ms", 44100, 44100, 1000, 30000, true, 0, 220, 0, 9702 },
        { "room 1 adds a quarter second", 44100, 44100, 1000, 30000, true, 0, 220, 1, 9702 + 11025 },
        { "48 kHz", 48000, 48000, 0, 40000, true, 0, 220, 0, 10560 },
        { "keep time +12 keeps the chop", 44100, 44100, 0, 13230, true, 12, 500, 0, 13230 },
        { "keep time -12 keeps the chop", 44100, 44100, 0, 13230, true, -12, 500, 0, 13230 },
        { "varispeed +12 halves it", 44100, 44100, 0, 13230, false, 12, 500, 0, 6615 },
        { "varispeed -12 doubles it up to the length", 44100, 44100, 0, 13230, false, -12, 500, 0, 22050 },
        { "chop past the vocal's end is cut there", 44100, 10000, 5000, 20000, true, 0, 500, 0, 5000 },
        { "chop before the vocal's start is cut there", 44100, 10000, -3000, 4000, false, 0, 500, 0, 4000 },
        { "empty chop", 44100, 44100, 500, 500, true, 0, 220, 0, 0 },
        { "reversed bounds", 44100, 44100, 900, 500, true, 0, 220, 0, 0 },
        { "chop wholly past the vocal", 44100, 10000, 12000, 15000, true, 0, 220, 0, 0 },
        { "no vocal", 44100, 0, 0, 1000, true, 0, 220, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto vocal = sineVocal (c.vocalLength, c.rate, 440.0);
        auto settings = plainSettings();
        settings.keepLength = c.keepLength;
        settings.pitchSemitones = c.pitch;
        settings.lengthMs = c.lengthMs;
        settings.room = c.room;

        const auto out = renderChop (vocal, c.rate, chopOf (c.start, c.end), settings, 0.0f);
        // An empty result keeps its two channels, so callers can rely on stereo even when there is
        // nothing to play.
        EXPECT_EQ (out.getNumChannels(), 2) << c.what;
        EXPECT_EQ (out.getNumSamples(), c.expected) << c.what;
        if (c.expected > 0)
        {
            EXPECT_NEAR (absolutePeak (out), 0.891251f, 1.0e-5f) << c.what;
        }
    }
}

TEST (RenderChop, ExtraShiftAddsToThePitchSetting)
{
    const auto vocal = sineVocal (44100, 44100.0, 440.0);
    auto settings = plainSettings();
    settings.keepLength = false;
    settings.pitchSemitones = 5.0f;
    // 500 ms is 22050 samples, long enough not to cut the result. Using just the 5 would give
    // about 9911 samples and just the 7 about 8830, so the exact length shows that both were
    // added.
    settings.lengthMs = 500.0f;

    // 5 + 7 = +12 semitones in varispeed halves the 13230-sample chop.
    EXPECT_EQ (renderChop (vocal, 44100.0, chopOf (0, 13230), settings, 7.0f).getNumSamples(), 6615);
}

TEST (RenderChop, ReverseMirrorsTheChop)
{
    const double rate = 44100.0;
    const auto vocal = sineVocal (20000, rate, 1000.0, true);
    auto settings = plainSettings();
    // So low a cutoff hardly shifts the phase at 1000 Hz, which keeps the filter from upsetting
    // the sample-by-sample mirror check below.
    settings.highPassHz = 10.0f;

    const auto forward = renderChop (vocal, rate, chopOf (0, 20000), settings, 0.0f);
    settings.reverse = true;
    const auto reversed = renderChop (vocal, rate, chopOf (0, 20000), settings, 0.0f);

    const int n = forward.getNumSamples();
    ASSERT_EQ (n, reversed.getNumSamples());
    // Four times the energy is twice the level. This shows which way each render runs, which the
    // mirror check alone can't tell.
    EXPECT_GT (energy (forward, 3 * n / 4, n), 4.0 * energy (forward, 0, n / 4));
    EXPECT_GT (energy (reversed, 0, n / 4), 4.0 * energy (reversed, 3 * n / 4, n));

    // Away from the fades, the reversed render is the forward one read backwards.
    for (int i = 500; i < n - 500; ++i)
        ASSERT_NEAR (reversed.getSample (0, i), forward.getSample (0, n - 1 - i), 0.1f) << i;
}

TEST (RenderChop, TightnessDecayAndFadeOut)
{
    // A steady tone under the compressor's threshold: the level follows decay x fades.
    const double rate = 44100.0;
    const auto vocal = sineVocal (44100, rate, 4410.0);
    auto settings = plainSettings();
    settings.highPassHz = 10.0f;

    const struct
    {
        float tight;
        int centre;
        float expected; // level relative to sample 600, inside the untouched first 20 ms
    } cases[] = {
        { 0.0f, 5000, 1.0f },                         // no decay
        { 0.0f, 9702 - 1 - 352, 1.0f },               // the 8 ms fade-out starts here
        { 0.0f, 9702 - 1 - 176, 0.5f },
        { 1.0f, 882 + 3087, std::exp (-1.0f) },       // tau = 70 ms from 20 ms on
        { 1.0f, 882 + 2 * 3087, std::exp (-2.0f) },
        { 1.0f, 9702 - 1 - 750, 0.5f * std::exp (-(9702.0f - 751.0f - 882.0f) / 3087.0f) }, // 34 ms fade
    };
    for (const auto& c : cases)
    {
        settings.tight = c.tight;
        // The 30000-sample chop is cut to 9702 samples, or 220 ms, so the fade-out positions in
        // the table hold for each row.
        const auto out = renderChop (vocal, rate, chopOf (0, 30000), settings, 0.0f);
        ASSERT_EQ (out.getNumSamples(), 9702);
        // Dividing by the peak near sample 600 cancels the normalising gain. That sample lies
        // after the 88-sample fade-in and before the decay starts at 882.
        EXPECT_NEAR (localPeak (out, c.centre) / localPeak (out, 600), c.expected, 0.03f * c.expected)
            << "tight " << c.tight << " at " << c.centre;
        EXPECT_EQ (out.getSample (0, 0), 0.0f);
        EXPECT_EQ (out.getSample (0, 9701), 0.0f);
    }
}

TEST (RenderChop, ShiftedChopSoundsOnTheSnappedNote)
{
    // A chop measured at 57.3, pitch +5, C minor pentatonic: 62.3 snaps to 63.
    const double rate = 44100.0, note = 57.3;
    const auto vocal = sineVocal (44100, rate, noteToHz (note));
    const auto chop = chopOf (2000, 40000, (float) note);

    for (bool keepLength : { false, true })
    {
        SCOPED_TRACE (keepLength ? "keep time" : "varispeed");
        auto settings = plainSettings();
        settings.pitchSemitones = 5.0f;
        settings.keyRoot = 0;
        settings.scale = minorPentatonic;
        settings.lengthMs = 500.0f;
        settings.keepLength = keepLength;

        const auto out = renderChop (vocal, rate, chop, settings, 0.0f);
        // Without snapping the tone would sit at 62.3, which is 70 cents flat of 63 and far
        // outside the 10 allowed. The real shift is therefore 5.7 semitones, not 5.
        const double cents = 1200.0 * std::log2 (measuredHz (out, rate) / noteToHz (63.0));
        EXPECT_NEAR (cents, 0.0, 10.0);
    }
}

TEST (RenderChop, NonFiniteVocalSamplesNeverReachTheResult)
{
    auto vocal = sineVocal (44100, 44100.0, 440.0);
    vocal.setSample (0, 6000, std::numeric_limits<float>::quiet_NaN());
    vocal.setSample (0, 7000, std::numeric_limits<float>::infinity());

    for (bool keepLength : { true, false })
    {
        RenderSettings settings; // default room: the reverb would carry a NaN on for ever
        settings.keepLength = keepLength;
        settings.pitchSemitones = 0.0f;
        const auto out = renderChop (vocal, 44100.0, chopOf (0, 20000), settings, 0.0f);
        // An empty result would pass the loops below without checking a single sample.
        ASSERT_GT (out.getNumSamples(), 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << c << ", " << i;
        // Finite output could also be plain silence; the peak shows that the rest of the vocal
        // still sounds.
        EXPECT_NEAR (absolutePeak (out), 0.891251f, 1.0e-5f);
    }
}
