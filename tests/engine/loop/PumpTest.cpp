/*
 * Tests the volume ducking that applyPump writes into a buffer in place. A buffer full of ones
 * turns into the gain curve itself, so its direction and depth can be read sample by sample.
 * Triggers follow the five-hit bar rhythm, and the remaining cases cover the amount and the tempo
 * floor.
 */
#include "engine/loop/Patterns.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
juce::AudioBuffer<float> ones (int channels, int count)
{
    juce::AudioBuffer<float> buffer (channels, count);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, count);
    return buffer;
}
} // namespace

TEST (ApplyPump, DucksOnlyDuringTheHoldAfterEachOfTheFiveBarHits)
{
    const double rate = 44100.0, bpm = 135.0, samplesPerBeat = 19600.0;
    const int hold = 1764; // 40 ms
    // 5000 samples beyond two bars take in the trigger at 156800, showing that the rhythm carries
    // on into a third bar.
    auto buffer = ones (2, 156800 + 5000);
    applyPump (buffer, bpm, rate, 1.0f, 180.0f);

    std::set<int> triggers;
    // Triggers of the third bar that lie past the buffer are harmless: the loop never reaches them
    // and the depth check skips them.
    for (int bar = 0; bar < 3; ++bar)
        for (double beat : { 0.0, 1.0, 2.0, 2.75, 3.5 })
            triggers.insert ((int) ((4 * bar + beat) * samplesPerBeat));

    // The gain falls from each trigger point on for the hold, and rises or stays elsewhere.
    int latest = 0; // beat 0 triggers at sample 0
    for (int j = 1; j < buffer.getNumSamples(); ++j)
    {
        if (triggers.count (j) > 0)
            latest = j;
        // Direction is asserted at the trigger and after the hold, but not inside it.
        const bool holding = j - latest < hold;
        const float previous = buffer.getSample (0, j - 1), current = buffer.getSample (0, j);
        if (triggers.count (j) > 0)
        {
            ASSERT_LT (current, previous) << "trigger at " << j;
        }
        else if (! holding)
        {
            ASSERT_GE (current, previous) << j;
        }
        ASSERT_EQ (buffer.getSample (1, j), current) << j;
    }

    // Amount 1 pulls the gain down to 0.15 by the end of each hold.
    for (int t : triggers)
    {
        if (t + hold - 1 < buffer.getNumSamples())
        {
            EXPECT_NEAR (buffer.getSample (0, t + hold - 1), 0.15f, 0.01f) << t;
        }
    }
    EXPECT_LT (buffer.getSample (0, 0), 1.0f); // a trigger at sample 0
}

TEST (ApplyPump, SmallAmountsLeaveTheBufferAlone)
{
    for (float amount : { 0.0f, 0.001f })
    {
        auto buffer = ones (2, 50000);
        applyPump (buffer, 135.0, 44100.0, amount, 180.0f);
        // Compared exactly: an amount as small as 0.001 must not touch a single sample.
        EXPECT_EQ (buffer.findMinMax (0, 0, 50000), juce::Range<float> (1.0f, 1.0f)) << amount;
    }

    // Half the amount ducks half as deep.
    auto half = ones (1, 30000);
    applyPump (half, 135.0, 44100.0, 0.5f, 180.0f);
    // Full amount removes 0.85, so half removes 0.425 and leaves 0.575 on the last sample of the
    // hold.
    EXPECT_NEAR (half.getSample (0, 1763), 1.0f - 0.425f, 0.01f);
}

TEST (ApplyPump, TempoBelow40BpmPumpsAt40)
{
    auto slow = ones (1, 100000);
    auto floor = ones (1, 100000);
    applyPump (slow, 20.0, 44100.0, 1.0f, 180.0f);
    applyPump (floor, 40.0, 44100.0, 1.0f, 180.0f);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ (slow.getSample (0, i), floor.getSample (0, i)) << i;
    // At an unfloored 20 BPM beat 1 would fall at 132300, outside this buffer, so the dip here
    // proves the floor.
    EXPECT_LT (slow.getSample (0, 66150 + 100), 0.9f); // beat 1 at 40 BPM
}
