#include "editor/panel/VarnelContent.h"

#include "engine/gate/Gate.h"
#include "engine/processor/ParamIDs.h"
#include "tests/engine/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ContentTest : public ::testing::Test
{
protected:
    VarnelProcessor processor;
    VarnelContent content { processor };
};

// A click as the mouse makes it: JUCE delivers it as a message.
void click (juce::Button& button)
{
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

juce::String textBoxText (juce::Slider& slider)
{
    const auto* box = textBoxOf (slider);
    return box != nullptr ? box->getText() : juce::String ("(no text box)");
}

void typeInto (juce::Slider& slider, const juce::String& text)
{
    auto* box = textBoxOf (slider);
    ASSERT_NE (box, nullptr);
    box->setText (text, juce::sendNotificationSync);
}

juce::MouseEvent doubleClickOn (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, centre, now, 2, false };
}
} // namespace

TEST_F (ContentTest, EveryChildSitsWhereTheLayoutPutsIt)
{
    struct Row
    {
        juce::String name;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };

    std::vector<Row> rows {
        { "keyBox", &content.keyBox, { 436, 308, 92, 24 } },
        { "scaleBox", &content.scaleBox, { 536, 308, 128, 24 } },
        { "pitchModeBox", &content.pitchModeBox, { 672, 308, 108, 24 } },
        { "reverseToggle", &content.reverseToggle, { 792, 308, 92, 24 } },
        { "patternBox", &content.patternBox, { 28, 458, 128, 26 } },
        { "loopPlayButton", &content.loopPlayButton, { 164, 458, 52, 26 } },
        { "bpm label", &content.knobLabel (Knob::bpm), { 310, 492, 75, 12 } },
        { "bpm", &content.knob (Knob::bpm), { 310, 504, 75, 182 } },
        { "syncToggle", &content.syncToggle, { 310, 686, 75, 18 } },
        { "pump label", &content.knobLabel (Knob::pump), { 385, 492, 75, 12 } },
        { "pump", &content.knob (Knob::pump), { 385, 504, 75, 182 } },
        { "gateSrcBox", &content.gateSrcBox, { 500, 458, 128, 26 } },
        { "gatePlayButton", &content.gatePlayButton, { 636, 458, 64, 26 } },
        { "gateAtk label", &content.knobLabel (Knob::gateAtk), { 782, 492, 75, 12 } },
        { "gateAtk", &content.knob (Knob::gateAtk), { 782, 504, 75, 94 } },
        { "gateRel label", &content.knobLabel (Knob::gateRel), { 857, 492, 75, 12 } },
        { "gateRel", &content.knob (Knob::gateRel), { 857, 504, 75, 94 } },
        { "gateDepth label", &content.knobLabel (Knob::gateDepth), { 782, 598, 75, 12 } },
        { "gateDepth", &content.knob (Knob::gateDepth), { 782, 610, 75, 94 } },
        { "bright label", &content.knobLabel (Knob::bright), { 857, 598, 75, 12 } },
        { "bright", &content.knob (Knob::bright), { 857, 610, 75, 94 } },
    };

    // The CHOP panel's row of seven knobs, 70 pixels apart.
    int column = 0;
    for (auto k : { Knob::pitch, Knob::length, Knob::tight, Knob::hpf, Knob::drive, Knob::room, Knob::master })
    {
        const auto x = 436 + 70 * column++;
        rows.push_back ({ "knob label " + juce::String (column), &content.knobLabel (k), { x, 206, 70, 12 } });
        rows.push_back ({ "knob " + juce::String (column), &content.knob (k), { x, 218, 70, 80 } });
    }

    for (int k = 0; k < 5; ++k)
        rows.push_back ({ "preset " + juce::String (k), &content.presetButtons[(size_t) k], { 502 + 54 * k, 682, 50, 22 } });

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.child->getParentComponent(), &content) << row.name;
        EXPECT_EQ (row.child->getBounds(), row.bounds) << row.name;
        EXPECT_TRUE (row.child->isVisible()) << row.name;
    }
    EXPECT_EQ ((size_t) content.getNumChildComponents(), rows.size()) << "a child is missing from the table";

    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 960, 732));
    EXPECT_EQ (content.headerArea, juce::Rectangle<int> (16, 16, 928, 40));
    EXPECT_EQ (content.padsArea, juce::Rectangle<int> (16, 172, 392, 236));
    EXPECT_EQ (content.chopPanel, juce::Rectangle<int> (424, 172, 520, 236));
    EXPECT_EQ (content.loopPanel, juce::Rectangle<int> (16, 424, 456, 292));
    EXPECT_EQ (content.gatePanel, juce::Rectangle<int> (488, 424, 456, 292));
}

TEST_F (ContentTest, KnobsShowTheirValueScaledWithUnitAndDecimals)
{
    struct Case
    {
        Knob knob;
        double value;
        const char* text;
    };

    const Case cases[] {
        { Knob::pitch, 5.0, "5 st" },
        { Knob::tight, 0.5, "50 %" },
        { Knob::tight, 0.4567, "46 %" }, // whole numbers are rounded, not cut
        { Knob::hpf, 249.6, "250 Hz" },
        { Knob::bpm, 135.0, "135.0 bpm" },
        { Knob::gateAtk, 2.96, "3.0 ms" },
        { Knob::master, 0.0, "0.0 dB" },
        { Knob::master, -6.04, "-6.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (content.knob (c.knob).getTextFromValue (c.value), c.text) << c.text;

    // The text box shows the parameter's value in that format from the start.
    EXPECT_EQ (textBoxText (content.knob (Knob::tight)), "50 %");
    EXPECT_EQ (textBoxText (content.knob (Knob::bpm)), "135.0 bpm");
}

TEST_F (ContentTest, TypedKnobTextSetsTheParameter)
{
    struct Case
    {
        Knob knob;
        const char* typed;
        float parameterValue;
    };

    const Case cases[] {
        { Knob::tight, "75 %", 0.75f },
        { Knob::master, "-6 dB", -6.0f },
        { Knob::length, "300", 300.0f },
        { Knob::hpf, "1e2", 40.0f },   // only the digits count: 12, which the range lifts to 40
        { Knob::pitch, "abc", 0.0f },  // no digits at all
    };

    for (const auto& c : cases)
    {
        typeInto (content.knob (c.knob), c.typed);
        EXPECT_FLOAT_EQ (plainValue (processor, knobTable()[(size_t) c.knob].parameterID), c.parameterValue) << c.typed;
    }
}

TEST_F (ContentTest, DoubleClickReturnsAKnobToItsDefault)
{
    auto& tight = content.knob (Knob::tight);
    typeInto (tight, "90");
    ASSERT_FLOAT_EQ (plainValue (processor, ParamIDs::tight), 0.9f);

    tight.mouseDoubleClick (doubleClickOn (tight));
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIDs::tight), 0.5f);
    EXPECT_EQ (textBoxText (tight), "50 %");
}

TEST_F (ContentTest, KnobLabelsCarryTheCaptions)
{
    const char* captions[] { "PITCH", "LENGTH", "TIGHT", "HPF", "DRIVE", "ROOM", "PUMP", "BPM", "ATK", "REL", "DEPTH", "BRIGHT", "OUT" };
    for (size_t i = 0; i < content.knobLabels.size(); ++i)
        EXPECT_EQ (content.knobLabels[i].getText(), captions[i]);
}

TEST_F (ContentTest, ChoiceBoxesListTheParameterChoicesFromIdOne)
{
    struct Case
    {
        juce::ComboBox* box;
        juce::String parameterID;
    };

    for (const auto& c : { Case { &content.keyBox, ParamIDs::key }, Case { &content.scaleBox, ParamIDs::scale },
                           Case { &content.pitchModeBox, ParamIDs::pitchMode }, Case { &content.patternBox, ParamIDs::pattern },
                           Case { &content.gateSrcBox, ParamIDs::gateSrc } })
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (c.parameterID));
        ASSERT_NE (choice, nullptr) << c.parameterID;
        ASSERT_EQ (c.box->getNumItems(), choice->choices.size()) << c.parameterID;
        for (int i = 0; i < choice->choices.size(); ++i)
        {
            EXPECT_EQ (c.box->getItemText (i), choice->choices[i]) << c.parameterID;
            EXPECT_EQ (c.box->getItemId (i), i + 1) << c.parameterID;
        }

        EXPECT_EQ (c.box->getSelectedId(), choice->getIndex() + 1) << c.parameterID;
        const auto last = choice->choices.size();
        c.box->setSelectedId (last, juce::sendNotificationSync);
        EXPECT_EQ (choice->getIndex(), last - 1) << c.parameterID;
    }
}

TEST_F (ContentTest, TogglesFollowAndSetTheirParameters)
{
    struct Case
    {
        juce::ToggleButton* toggle;
        juce::String parameterID;
    };

    for (const auto& c : { Case { &content.reverseToggle, ParamIDs::reverse }, Case { &content.syncToggle, ParamIDs::sync } })
    {
        const auto before = plainValue (processor, c.parameterID) > 0.5f;
        EXPECT_EQ (c.toggle->getToggleState(), before) << c.parameterID;

        click (*c.toggle);
        EXPECT_EQ (plainValue (processor, c.parameterID) > 0.5f, ! before) << c.parameterID;

        setPlainValue (processor, c.parameterID, before ? 1.0f : 0.0f);
        EXPECT_EQ (c.toggle->getToggleState(), before) << c.parameterID;
    }
}

TEST_F (ContentTest, OnePlayButtonAtATimeDrivesThePreview)
{
    auto& loop = content.loopPlayButton;
    auto& gate = content.gatePlayButton;

    click (gate);
    ASSERT_TRUE (gate.getToggleState());
    EXPECT_EQ (processor.previewMode.load(), 1);

    int gateHandlerRuns = 0;
    gate.onClick = [&gateHandlerRuns, handler = gate.onClick] { ++gateHandlerRuns; handler(); };

    click (loop);
    EXPECT_TRUE (loop.getToggleState());
    EXPECT_FALSE (gate.getToggleState());
    EXPECT_EQ (gateHandlerRuns, 0);
    EXPECT_EQ (processor.previewMode.load(), 0);

    click (loop);
    EXPECT_FALSE (loop.getToggleState());
    EXPECT_FALSE (gate.getToggleState());
    EXPECT_EQ (processor.previewMode.load(), -1);
}

TEST_F (ContentTest, PlayButtonsFollowThePreviewModeOnABroadcastAndEveryFifteenthTick)
{
    // No message loop runs here, so the content's own timer stays still.
    processor.setPreviewMode (0);
    content.changeListenerCallback (&processor);
    EXPECT_TRUE (content.loopPlayButton.getToggleState());

    processor.setPreviewMode (-1); // as a vocal load does
    content.changeListenerCallback (&processor);
    EXPECT_FALSE (content.loopPlayButton.getToggleState());

    processor.setPreviewMode (1);
    for (int tick = 1; tick < 15; ++tick)
        content.timerCallback();
    EXPECT_FALSE (content.gatePlayButton.getToggleState()) << "refreshed before the 15th tick";
    content.timerCallback();
    EXPECT_TRUE (content.gatePlayButton.getToggleState());
    EXPECT_FALSE (content.loopPlayButton.getToggleState());
}

TEST (ContentPreview, OpensWithTheButtonOfThePlayingPreviewLit)
{
    VarnelProcessor processor;
    processor.setPreviewMode (1);
    VarnelContent content (processor);
    EXPECT_TRUE (content.gatePlayButton.getToggleState());
    EXPECT_FALSE (content.loopPlayButton.getToggleState());
}

TEST_F (ContentTest, PresetButtonsApplyTheirGatePreset)
{
    const char* texts[] { "KESTLE 5", "8THS", "16THS", "OFFBEAT", "STUTTER" };
    for (int k = 4; k >= 0; --k)
    {
        auto& button = content.presetButtons[(size_t) k];
        EXPECT_EQ (button.getButtonText(), texts[k]);
        EXPECT_FALSE (button.getClickingTogglesState()) << texts[k];

        click (button);
        EXPECT_EQ (processor.gateSteps.mask(), GateStepMask::maskOf (gatePreset (k))) << texts[k];
    }
}

TEST_F (ContentTest, EveryWindowSharesOneHaloBackdrop)
{
    VarnelProcessor otherProcessor;
    VarnelContent other (otherProcessor);

    ASSERT_TRUE (content.haloImage.isValid());
    EXPECT_EQ (content.haloImage.getBounds(), juce::Rectangle<int> (0, 0, 1500, 1500));
    EXPECT_EQ (content.haloImage.getPixelData(), other.haloImage.getPixelData());
}
