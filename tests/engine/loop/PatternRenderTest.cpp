/*
 * Tests how a pattern and a chop renderer become a two-bar stereo loop: its length, where hits
 * land, which chop each step plays, and how overlapping or overlong hits are cut. The chop
 * renderer is a callback taking a chop index and semitones, so the tests supply synthetic audio
 * whose levels identify the chop. Single-sample clicks expose positions, while long constant chops
 * expose cuts and fades. Most cases run at 120 BPM and 44.1 kHz, where a beat is 22050 samples.
 */
#include "engine/loop/Patterns.h"

#include <gtest/gtest.h>
#include <mutex>
#include <set>

namespace
{
using ChopRenderer = std::function<juce::AudioBuffer<float> (int, float)>;

// A constant level turns any fade or overlap into a plain factor or sum in the output.
juce::AudioBuffer<float> constantChop (int channels, int count, float value)
{
    juce::AudioBuffer<float> audio (channels, count);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (audio.getWritePointer (c), value, count);
    return audio;
}

// A 100-sample chop whose only sound is its first sample.
juce::AudioBuffer<float> click (float value)
{
    auto audio = constantChop (2, 100, 0.0f);
    audio.setSample (0, 0, value);
    audio.setSample (1, 0, value);
    return audio;
}

// Chop n clicks at 0.1 × (n + 1), so the level of a hit tells which chop was played. The semitones
// are ignored.
ChopRenderer clicksByChop()
{
    return [] (int chop, float) { return click (0.1f * (float) (chop + 1)); };
}

// Two bars give an eight-beat loop. Step values are in the order beat, chop offset, semitones,
// length in beats, velocity; a length of 0 sets no cut of its own.
Pattern patternOf (std::vector<PatternStep> steps)
{
    return { "TEST", 2, std::move (steps) };
}

const double rate = 44100.0;
const float fadeTolerance = 1.0e-5f;
} // namespace

TEST (RenderPattern, LoopLengthFollowsTheTempoWithAFloorAt40Bpm)
{
    // Eight beats at 170 BPM and 48 kHz are 135529.4 samples, which truncates to 135529. With 20
    // BPM the floor gives the same length as 40, and zero chops must still give a loop of full
    // length.
    const struct
    {
        double bpm, sampleRate;
        int chops, expected;
    } cases[] = {
        { 135.0, 44100.0, 1, 156800 }, { 20.0, 44100.0, 1, 529200 }, { 40.0, 44100.0, 1, 529200 },
        { 170.0, 48000.0, 1, 135529 }, { 135.0, 44100.0, 0, 156800 },
    };
    const auto pattern = makePatterns()[1];
    for (const auto& c : cases)
    {
        const auto out = renderPattern (pattern, c.bpm, c.sampleRate, c.chops, clicksByChop());
        EXPECT_EQ (out.getNumChannels(), 2);
        EXPECT_EQ (out.getNumSamples(), c.expected) << c.bpm << " BPM at " << c.sampleRate;
    }

    const auto silent = renderPattern (pattern, 135.0, rate, 0, clicksByChop());
    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);
}

TEST (RenderPattern, HitsLandOnTruncatedDoubleGridPositions)
{
    const double bpm = 136.5;
    // Kept as an unrounded double: rounding the beat length first would shift later hits by a
    // growing error.
    const double samplesPerBeat = 60.0 / bpm * rate;
    for (int index : { 2, 7, 8 })
    {
        const auto pattern = makePatterns()[(size_t) index];
        const auto out = renderPattern (pattern, bpm, rate, 2, clicksByChop());

        int sounding = 0;
        // Each click has one nonzero sample, so this count equals the number of steps only if no
        // hit is lost, doubled or merged with another.
        for (int i = 0; i < out.getNumSamples(); ++i)
            sounding += out.getSample (0, i) != 0.0f ? 1 : 0;
        EXPECT_EQ (sounding, (int) pattern.steps.size()) << pattern.name;

        for (const auto& step : pattern.steps)
        {
            const auto position = (int) (samplesPerBeat * step.beat);
            // With two chops the offset wraps modulo 2, so an even offset gives 0.1 and an odd one
            // 0.2, before velocity.
            const float expected = 0.1f * (float) (step.chopOffset % 2 + 1) * step.velocity;
            EXPECT_FLOAT_EQ (out.getSample (0, position), expected) << pattern.name << " beat " << step.beat;
            EXPECT_FLOAT_EQ (out.getSample (1, position), expected) << pattern.name << " beat " << step.beat;
        }
    }

    // Beat 6.5 at 136.5 BPM is 125999.99..., so the hit sits on 125999.
    const auto out = renderPattern (patternOf ({ { 6.5, 0, 0.0f, 0.0, 1.0f } }), bpm, rate, 1, clicksByChop());
    EXPECT_FLOAT_EQ (out.getSample (0, 125999), 0.1f);
    EXPECT_EQ (out.getSample (0, 126000), 0.0f);
}

TEST (RenderPattern, ChopIndicesWrapAndEmptyRendersAreDropped)
{
    // The lock keeps the record intact even if chops are requested from several threads, and the
    // multiset makes the comparison independent of their order while still counting repeats.
    std::mutex lock;
    std::multiset<std::pair<int, float>> requests;
    const ChopRenderer recording = [&] (int chop, float semitones)
    {
        const std::lock_guard<std::mutex> guard (lock);
        requests.insert ({ chop, semitones });
        return chop == 2 ? juce::AudioBuffer<float> (2, 0) : click (0.1f * (float) (chop + 1));
    };

    const auto out = renderPattern (patternOf ({ { 0.0, 4, 3.0f, 0.0, 1.0f },  // 4 mod 3 = 1
                                                 { 1.0, -1, 0.0f, 0.0, 1.0f }, // -1 wraps to 2: no audio
                                                 { 2.0, -3, -2.0f, 0.0, 1.0f } }),
                                    120.0, rate, 3, recording);

    // Chop -3 wraps to 0. The semitones reach the renderer unchanged, and the step whose chop
    // comes back empty is still requested once.
    const std::multiset<std::pair<int, float>> expected { { 1, 3.0f }, { 2, 0.0f }, { 0, -2.0f } };
    EXPECT_EQ (requests, expected);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.2f);
    EXPECT_EQ (out.getSample (0, 22050), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 44100), 0.1f);

    // With two loaded pads the call-and-response offset 2 plays chop 0.
    const auto callAndResponse = makePatterns()[6];
    const auto twoPads = renderPattern (callAndResponse, 120.0, rate, 2, clicksByChop());
    // Offsets 0, 0, 1, 2, 1 wrap to chops 0, 0, 1, 0, 1. With velocities of 1, 1, 1, 0.9 and 0.9
    // that gives the first five levels; the second bar repeats them.
    const float expectedLevels[] = { 0.1f, 0.1f, 0.2f, 0.09f, 0.18f, 0.1f, 0.1f, 0.2f, 0.09f, 0.18f };
    for (size_t i = 0; i < callAndResponse.steps.size(); ++i)
        EXPECT_FLOAT_EQ (twoPads.getSample (0, (int) (22050 * callAndResponse.steps[i].beat)), expectedLevels[i]) << i;
}

TEST (RenderPattern, FirstLoudSampleLandsOnTheBeat)
{
    // Quiet lead-in for 300 samples, loud for 100, then silence.
    auto chop = constantChop (2, 1000, 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        // The onset must be found at sample 300, so this part has to be too quiet to count as loud
        // next to the 1.0 that follows.
        juce::FloatVectorOperations::fill (chop.getWritePointer (c), 0.1f, 300);
        juce::FloatVectorOperations::fill (chop.getWritePointer (c, 300), 1.0f, 100);
    }
    const ChopRenderer same = [&] (int, float) { return chop; };

    // The two hits use different chop indices, so the second does not choke the first although
    // both get the same audio.
    const auto out = renderPattern (patternOf ({ { 0.0, 0, 0.0f, 0.0, 1.0f }, { 1.0, 1, 0.0f, 0.0, 1.0f } }), 120.0, rate, 2,
                                    same);

    // On beat 0 the lead-in is dropped; nothing wraps to the loop's end.
    EXPECT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_EQ (out.getSample (1, 99), 1.0f);
    EXPECT_EQ (out.getSample (0, 100), 0.0f);
    EXPECT_EQ (out.getSample (0, out.getNumSamples() - 1), 0.0f);

    // On beat 1 the lead-in starts 300 samples early.
    EXPECT_EQ (out.getSample (0, 22050 - 301), 0.0f);
    EXPECT_EQ (out.getSample (0, 22050 - 300), 0.1f);
    EXPECT_EQ (out.getSample (0, 22049), 0.1f);
    EXPECT_EQ (out.getSample (0, 22050), 1.0f);
    EXPECT_EQ (out.getSample (0, 22149), 1.0f);
    EXPECT_EQ (out.getSample (0, 22150), 0.0f);
}

TEST (RenderPattern, ChokeCutsOnlyTheSameChopAndFadesTheCut)
{
    // Chop 0 is longer than a beat; chop 1 is a short blip in between.
    const ChopRenderer chops = [] (int chop, float)
    { return chop == 0 ? constantChop (2, 30000, 0.5f) : constantChop (2, 100, 0.25f); };

    const auto out = renderPattern (patternOf ({ { 0.0, 0, 0.0f, 0.0, 1.0f },
                                                 { 0.5, 1, 0.0f, 0.0, 1.0f },
                                                 { 1.0, 0, 0.0f, 0.0, 1.0f } }),
                                    120.0, rate, 2, chops);

    // Chop 0 at 0.5 plus chop 1 at 0.25: both sound at half a beat.
    EXPECT_EQ (out.getSample (0, 11025), 0.75f); // the other chop does not cut
    // The last sample before the fade is still at full level. The fade lies before the cut, so the
    // new hit starts clean at 22050.
    EXPECT_EQ (out.getSample (0, 22049 - 220), 0.5f);
    // 5 ms at 44.1 kHz is 220.5 samples, truncated to 220. The last factor is 1/220, at k = 219.
    for (int k = 0; k < 220; ++k) // 5 ms fade that stops one step short of 0
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (out.getSample (c, 22050 - 220 + k), 0.5f * (1.0f - (float) k / 220.0f), fadeTolerance) << k;
    EXPECT_EQ (out.getSample (0, 22050), 0.5f);
    EXPECT_EQ (out.getSample (0, 22050 + 29999), 0.5f); // the last hit plays out unfaded
    EXPECT_EQ (out.getSample (0, 22050 + 30000), 0.0f);

    // Hits of the same chop that start together overlap freely.
    const auto together = renderPattern (patternOf ({ { 0.0, 0, 0.0f, 0.0, 1.0f }, { 0.0, 0, 0.0f, 0.0, 1.0f } }), 120.0,
                                         rate, 1, chops);
    // 0.5 + 0.5: neither hit may cut the other to zero length, and both last to sample 29999.
    EXPECT_EQ (together.getSample (0, 0), 1.0f);
    EXPECT_EQ (together.getSample (1, 29999), 1.0f);
}

TEST (RenderPattern, LengthAndLoopEndCutsAreFadedOncePerSourceChannel)
{
    // A mono chop feeds both output channels: its fade must not be applied twice.
    const ChopRenderer mono = [] (int, float) { return constantChop (1, 30000, 0.5f); };

    // Half a beat allows 11025 of the 30000 samples. A fade applied once per output channel would
    // square the factor, giving 0.125 instead of 0.25 at k = 110.
    const auto halfBeat = renderPattern (patternOf ({ { 0.0, 0, 0.0f, 0.5, 1.0f } }), 120.0, rate, 1, mono);
    for (int k = 0; k < 220; ++k)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (halfBeat.getSample (c, 11025 - 220 + k), 0.5f * (1.0f - (float) k / 220.0f), fadeTolerance)
                << "channel " << c << ", " << k;
    EXPECT_EQ (halfBeat.getSample (1, 11025), 0.0f);

    // Beat 7.5 starts at 165375 and leaves 11025 samples before the loop ends, so the end of the
    // loop cuts this hit although its own length is 0.
    const auto atTheEnd = renderPattern (patternOf ({ { 7.5, 0, 0.0f, 0.0, 0.5f } }), 120.0, rate, 1, mono);
    const int total = atTheEnd.getNumSamples();
    ASSERT_EQ (total, 176400);
    EXPECT_EQ (atTheEnd.getSample (0, 165375), 0.25f);
    // Velocity 0.5 halves the level to 0.25, and the last fade factor is 1/220.
    EXPECT_NEAR (atTheEnd.getSample (1, total - 1), 0.25f / 220.0f, fadeTolerance);
    EXPECT_EQ (atTheEnd.getMagnitude (0, 165375), 0.0f); // nothing wraps to the start
}
