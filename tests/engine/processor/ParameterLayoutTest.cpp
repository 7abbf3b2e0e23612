/*
 * Pins the parameter layout that a host sees: order, ids, names, ranges, defaults and choice
 * texts. A table written out by hand is walked in step with the processor's own parameter list,
 * and the kind of each row selects which JUCE parameter class and which extra fields are checked.
 * A second test ties the choices of the pattern parameter to the processor's pattern table, so the
 * two cannot drift apart.
 */
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>

namespace
{
enum class Kind
{
    floating,
    choice,
    toggle
};

// One row of the table. Choice and toggle rows put zeros in the range fields, which are not
// compared for those kinds.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval, skew; // floats only
    float defaultValue;               // plain value; a choice's index; 0 or 1
    juce::StringArray choices;
};

// Host order.
const std::vector<ExpectedParameter>& expectedParameters()
{
    // The position of a row is part of the expectation, because the test pairs row i with
    // parameter i. Moving a row without moving the parameter fails on the id.
    static const std::vector<ExpectedParameter> table {
        { "pitch", "Pitch", Kind::floating, -12, 12, 1, 1, 5, {} },
        { "length", "Length", Kind::floating, 60, 500, 1, 1, 220, {} },
        { "tight", "Tight", Kind::floating, 0, 1, 0.01f, 1, 0.5f, {} },
        { "hpf", "HPF", Kind::floating, 40, 800, 1, 0.5f, 250, {} },
        { "drive", "Drive", Kind::floating, 0, 1, 0.01f, 1, 0.3f, {} },
        { "room", "Room", Kind::floating, 0, 1, 0.01f, 1, 0.15f, {} },
        { "key", "Key", Kind::choice, 0, 0, 0, 0, 0,
          { "AUTO", "OFF", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
        { "scale", "Scale", Kind::choice, 0, 0, 0, 0, 0, { "MINOR PENTA", "MAJOR PENTA", "MINOR", "MAJOR", "CHROMATIC" } },
        { "reverse", "Reverse", Kind::toggle, 0, 0, 0, 0, 0, {} },
        { "pitchMode", "Pitch Mode", Kind::choice, 0, 0, 0, 0, 0, { "KEEP TIME", "VARISPEED" } },
        { "pattern", "Pattern", Kind::choice, 0, 0, 0, 0, 1,
          { "BOUNCE", "STUTTER x4", "STUTTER x8", "FOURTH UP", "FIFTH UP", "PENTA WALK", "CALL & RESPONSE",
            "TRIPLET ROLL", "STOP & GO" } },
        { "bpm", "BPM", Kind::floating, 100, 170, 0.5f, 1, 135, {} },
        { "sync", "Sync", Kind::toggle, 0, 0, 0, 0, 1, {} },
        { "pump", "Pump", Kind::floating, 0, 1, 0.01f, 1, 0.4f, {} },
        { "gateSrc", "Gate Source", Kind::choice, 0, 0, 0, 0, 0, { "VOCAL HOLD", "SYNTH STAB", "WHOLE VOCAL" } },
        { "gateAtk", "Gate Attack", Kind::floating, 0.5f, 40, 0.1f, 0.5f, 3, {} },
        { "gateRel", "Gate Release", Kind::floating, 5, 300, 1, 0.5f, 45, {} },
        { "gateDepth", "Gate Depth", Kind::floating, 0, 1, 0.01f, 1, 1, {} },
        { "bright", "Bright", Kind::floating, 0, 1, 0.01f, 1, 0.5f, {} },
        { "master", "Master", Kind::floating, -24, 6, 0.1f, 1, 0, {} },
    };
    return table;
}
} // namespace

TEST (ParameterLayout, TwentyParametersInHostOrderWithTheirRangesAndDefaults)
{
    VarnelProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto& expected = expectedParameters();
    // Stops the test on a count mismatch, since the loop below indexes the table by parameter
    // number.
    ASSERT_EQ (parameters.size(), (int) expected.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.id);
        // The id, the version hint and the range conversion belong to JUCE's derived parameter
        // classes, so the plain pointer from getParameters has to be cast first.
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), e.id);
        EXPECT_EQ (withId->getName (100), e.name);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (withId->getLabel(), "");
        EXPECT_TRUE (withId->isAutomatable());
        // The raw value is in plain units: 5 for pitch, and the index 1 for pattern.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (e.id)->load(), e.defaultValue);
        // getDefaultValue is normalised to 0..1, so it is converted back before comparing. For
        // pitch, 5 in -12..12 is stored as 17 / 24, about 0.708.
        EXPECT_FLOAT_EQ (withId->convertFrom0to1 (withId->getDefaultValue()), e.defaultValue);

        switch (e.kind)
        {
            case Kind::floating:
            {
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_FLOAT_EQ (p->range.start, e.start);
                EXPECT_FLOAT_EQ (p->range.end, e.end);
                EXPECT_FLOAT_EQ (p->range.interval, e.interval);
                // With a skew of 0.5 the normalised position is the square root of the linear one:
                // 250 Hz in 40..800 lies at 210 / 760 = 0.276, which maps to about 0.526.
                EXPECT_FLOAT_EQ (p->range.skew, e.skew);
                break;
            }
            case Kind::choice:
            {
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (p, nullptr);
                // Compares texts and their order, since the stored value of a choice is an index
                // into this list.
                EXPECT_EQ (p->choices, e.choices);
                break;
            }
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (withId), nullptr);
                break;
        }
    }
}

TEST (ParameterLayout, PatternChoicesAreThePatternTableNames)
{
    VarnelProcessor processor;
    auto* pattern = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("pattern"));
    ASSERT_NE (pattern, nullptr);
    // Equal sizes are required before the loop, which walks the pattern table and reads the choice
    // at the same index.
    ASSERT_EQ (pattern->choices.size(), (int) processor.patterns.size());
    for (size_t i = 0; i < processor.patterns.size(); ++i)
        EXPECT_EQ (pattern->choices[(int) i], processor.patterns[i].name);
}
