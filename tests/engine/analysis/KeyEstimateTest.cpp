#include "engine/analysis/KeyEstimate.h"

#include "engine/common/NoteNames.h"

#include <gtest/gtest.h>

namespace
{
ChopInfo pitched (float midiNote, float clarity = 0.9f, float rms = 1.0f)
{
    ChopInfo chop;
    chop.midiNote = midiNote;
    chop.pitchClarity = clarity;
    chop.rms = rms;
    return chop;
}

juce::String keyOf (const std::vector<ChopInfo>& candidates)
{
    const auto key = estimateKey (candidates, 1.0f);
    return keyName (key.root, key.minor);
}
}

TEST (EstimateKey, ClearNoteSets)
{
    // C E G with C strongest; A C E with A strongest (octaves do not matter).
    EXPECT_EQ (keyOf ({ pitched (60), pitched (64), pitched (67), pitched (72), pitched (55), pitched (48) }), "C maj");
    EXPECT_EQ (keyOf ({ pitched (57), pitched (69), pitched (45), pitched (60), pitched (64), pitched (76) }), "A min");
    // Fractional notes go to the nearest, halves to even: 60.5 counts as C.
    EXPECT_EQ (keyOf ({ pitched (60.5f), pitched (64.2f), pitched (66.8f), pitched (59.6f) }), "C maj");
}

TEST (EstimateKey, OnlyClearPitchedCandidatesCount)
{
    EXPECT_EQ (keyOf ({}), "-");
    EXPECT_EQ (keyOf ({ pitched (60, 0.5f), pitched (64, 0.5f) }), "-"); // exactly 0.5 is not clear
    EXPECT_EQ (keyOf ({ pitched (-1, 0.9f) }), "-");
    EXPECT_EQ (keyOf ({ pitched (60, 0.0f, 0.0f) }), "-");

    // A quiet, barely clear A does not outweigh a loud C major triad.
    EXPECT_EQ (keyOf ({ pitched (60), pitched (64), pitched (67), pitched (57, 0.51f, 0.1f) }), "C maj");

    const auto none = estimateKey ({ pitched (60, 0.5f) }, 1.0f);
    EXPECT_EQ (none.root, -1);
    EXPECT_TRUE (none.minor);
}

TEST (KeyFromHistogram, TiesKeepTheEarlierKey)
{
    // Every minor fit ties, and beats every major fit: the first minor key wins.
    std::array<float, 12> uniform;
    uniform.fill (0.25f);
    const auto key = keyFromHistogram (uniform);
    EXPECT_EQ (keyName (key.root, key.minor), "C min");

    // One pitch class alone: its own major profile entry (6.35) beats minor (6.33).
    std::array<float, 12> single {};
    single[7] = 1.0f;
    const auto g = keyFromHistogram (single);
    EXPECT_EQ (keyName (g.root, g.minor), "G maj");
}
