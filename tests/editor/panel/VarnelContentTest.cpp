/*
 * Builds a content over a real processor, drives it through its controls and callbacks, and
 * compares bounds, text, pixels, parameters and exported files with expected values. Data is
 * followed both ways: from a control into the processor, and from the processor back to the
 * control by attachment, broadcast or timer tick. Button clicks need the message loop, so a helper
 * runs it briefly; the ticks and broadcasts under test are called by hand, which makes them
 * countable. The fixture gives each test a fresh pair, so a test may leave its parameters changed.
 */
#include "editor/panel/VarnelContent.h"

#include "editor/kit/Palette.h"
#include "engine/gate/Gate.h"
#include "engine/processor/ParamIDs.h"
#include "tests/editor/DragSpy.h"
#include "tests/editor/MouseGesture.h"
#include "tests/editor/PixelProbes.h"
#include "tests/engine/ExportTestHome.h"
#include "tests/engine/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ContentTest : public ::testing::Test
{
protected:
    // The processor must stay declared before the content: members are built in this order and
    // destroyed in reverse, so the content goes while its processor still exists.
    VarnelProcessor processor;
    VarnelContent content { processor };
};

// A click as the mouse makes it: JUCE delivers it as a message.
void click (juce::Button& button)
{
    button.triggerClick();
    // triggerClick only posts the click, so without this loop the caller would check the old
    // state. Other pending messages and due timers run in these 10 ms too.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Finds the value box that JUCE's slider keeps as a child label. The slider still owns it; the
// result is null when the slider has no such child.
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
    // The placeholder turns a missing box into a readable mismatch instead of a null access.
    return box != nullptr ? box->getText() : juce::String ("(no text box)");
}

void typeInto (juce::Slider& slider, const juce::String& text)
{
    auto* box = textBoxOf (slider);
    // This leaves only the helper, not the calling test, which goes on to its own checks.
    ASSERT_NE (box, nullptr);
    // The synchronous notification makes the slider read the text before setText returns, so
    // callers can check the parameter at once.
    box->setText (text, juce::sendNotificationSync);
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

    // Bounds are x, y, width and height in the content's own coordinates. A knob's label sits
    // directly on top of it: the bpm label starts at 492 and is 12 high, so the knob starts at
    // 504.
    std::vector<Row> rows {
        { "vocalStrip", &content.vocalStrip, { 16, 64, 928, 86 } },
        { "keyBox", &content.keyBox, { 436, 308, 92, 24 } },
        { "scaleBox", &content.scaleBox, { 536, 308, 128, 24 } },
        { "pitchModeBox", &content.pitchModeBox, { 672, 308, 108, 24 } },
        { "reverseToggle", &content.reverseToggle, { 792, 308, 92, 24 } },
        { "allChopsChip", &content.allChopsChip, { 436, 348, 150, 26 } },
        { "patternBox", &content.patternBox, { 28, 458, 128, 26 } },
        { "loopPlayButton", &content.loopPlayButton, { 164, 458, 52, 26 } },
        { "loopWavChip", &content.loopWavChip, { 224, 458, 92, 26 } },
        { "patternMidiChip", &content.patternMidiChip, { 322, 458, 132, 26 } },
        { "loopStrip", &content.loopStrip, { 28, 492, 274, 212 } },
        { "bpm label", &content.knobLabel (Knob::bpm), { 310, 492, 75, 12 } },
        { "bpm", &content.knob (Knob::bpm), { 310, 504, 75, 182 } },
        { "syncToggle", &content.syncToggle, { 310, 686, 75, 18 } },
        { "pump label", &content.knobLabel (Knob::pump), { 385, 492, 75, 12 } },
        { "pump", &content.knob (Knob::pump), { 385, 504, 75, 182 } },
        { "gateSrcBox", &content.gateSrcBox, { 500, 458, 128, 26 } },
        { "gatePlayButton", &content.gatePlayButton, { 636, 458, 64, 26 } },
        { "gateWavChip", &content.gateWavChip, { 708, 458, 104, 26 } },
        { "gateStrip", &content.gateStrip, { 500, 492, 274, 146 } },
        { "gateGrid", &content.gateGrid, { 500, 646, 274, 30 } },
        { "gateAtk label", &content.knobLabel (Knob::gateAtk), { 782, 492, 75, 12 } },
        { "gateAtk", &content.knob (Knob::gateAtk), { 782, 504, 75, 94 } },
        { "gateRel label", &content.knobLabel (Knob::gateRel), { 857, 492, 75, 12 } },
        { "gateRel", &content.knob (Knob::gateRel), { 857, 504, 75, 94 } },
        { "gateDepth label", &content.knobLabel (Knob::gateDepth), { 782, 598, 75, 12 } },
        { "gateDepth", &content.knob (Knob::gateDepth), { 782, 610, 75, 94 } },
        { "bright label", &content.knobLabel (Knob::bright), { 857, 598, 75, 12 } },
        { "bright", &content.knob (Knob::bright), { 857, 610, 75, 94 } },
    };

    // A 4 x 4 grid of touching 98 x 59 cells, pad 0 at the top left.
    for (int i = 0; i < 16; ++i)
        rows.push_back ({ "pad " + juce::String (i), content.pads[i], { 16 + 98 * (i % 4), 172 + 59 * (i / 4), 98, 59 } });

    // The CHOP panel's row of seven knobs, 70 pixels apart.
    int column = 0;
    for (auto k : { Knob::pitch, Knob::length, Knob::tight, Knob::hpf, Knob::drive, Knob::room, Knob::master })
    {
        // The increment happens here, so the names below count from 1: pitch is "knob 1" at x =
        // 436, and master is "knob 7" at 436 + 70 * 6 = 856.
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
    // Each row was checked to be a child above, so an equal count leaves no room for an unlisted
    // one: 29 fixed rows, 16 pads, 14 for the knob row and 5 presets make 64. A new child needs a
    // new row.
    EXPECT_EQ ((size_t) content.getNumChildComponents(), rows.size()) << "a child is missing from the table";

    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 960, 732));
    // These are plain rectangles, not children, so the table can't cover them. They keep a 16
    // pixel margin: the header ends at 16 + 928 = 944 of 960, and the lower panels at 424 + 292 =
    // 716 of 732.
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
        // In the parameter's own unit, before scaling for display: tight runs as a fraction, so
        // 0.4567 becomes 45.67 and then "46 %".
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

TEST_F (ContentTest, KnobValueBoxesAreDrawnInTheContentsStyle)
{
    const auto image = paintedImage (content);
    for (size_t i = 0; i < content.knobs.size(); ++i)
    {
        // The index serves both the knobs and knobTable, so the two must keep the same order. The
        // box's bounds are relative to its knob; adding the knob's position gives the place in the
        // painted image.
        auto& knob = content.knobs[i];
        auto* box = textBoxOf (knob);
        ASSERT_NE (box, nullptr) << knobTable()[i].caption;

        // The well inside a dark outline, the value in mono bold at 10.5.
        const auto area = box->getBounds() + knob.getPosition();
        EXPECT_TRUE (pixelIs (image, area.getX() + 2, area.getY() + 2, Palette::well, 0)) << knobTable()[i].caption;
        EXPECT_TRUE (pixelIs (image, area.getCentreX(), area.getY(), Palette::outline, 0)) << knobTable()[i].caption;
        EXPECT_FLOAT_EQ (box->getLookAndFeel().getLabelFont (*box).getHeight(), 10.5f) << knobTable()[i].caption;
    }
}

TEST_F (ContentTest, TypedKnobTextSetsTheParameter)
{
    struct Case
    {
        Knob knob;
        const char* typed;
        // The plain value, not the normalised one. Typed text is in display units, so "75 %" has
        // to be scaled back to 0.75.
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
        // The enum value is used as the row number in knobTable, so a knob added to one must be
        // added at the same place in the other.
        EXPECT_FLOAT_EQ (plainValue (processor, knobTable()[(size_t) c.knob].parameterID), c.parameterValue) << c.typed;
    }
}

TEST_F (ContentTest, DoubleClickReturnsAKnobToItsDefault)
{
    auto& tight = content.knob (Knob::tight);
    // Moves the knob off its default first, otherwise the reset would have nothing to change.
    typeInto (tight, "90");
    ASSERT_FLOAT_EQ (plainValue (processor, ParamIDs::tight), 0.9f);

    // The handler is called directly with an event at the knob's centre, so no message loop is
    // needed.
    tight.mouseDoubleClick (mouseEventOn (tight, tight.getLocalBounds().getCentre().toFloat()));
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIDs::tight), 0.5f);
    EXPECT_EQ (textBoxText (tight), "50 %");
}

TEST_F (ContentTest, KnobLabelsCarryTheCaptions)
{
    // In the order of knobLabels, which differs from the order on screen. The loop runs over the
    // labels and indexes this array, so a new knob needs its caption here too.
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
            // JUCE keeps ID 0 for "nothing selected", so choice index i has to become ID i + 1.
            EXPECT_EQ (c.box->getItemId (i), i + 1) << c.parameterID;
        }

        EXPECT_EQ (c.box->getSelectedId(), choice->getIndex() + 1) << c.parameterID;
        const auto last = choice->choices.size();
        // The number of choices is also the ID of the last item: with three choices, ID 3 must set
        // index 2. The synchronous notification gets the value into the parameter before the next
        // check.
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
        // The starting state is read rather than assumed, so the test holds whichever way a
        // parameter defaults.
        const auto before = plainValue (processor, c.parameterID) > 0.5f;
        EXPECT_EQ (c.toggle->getToggleState(), before) << c.parameterID;

        click (*c.toggle);
        EXPECT_EQ (plainValue (processor, c.parameterID) > 0.5f, ! before) << c.parameterID;

        // The other direction: the parameter is written and the toggle checked right after, with
        // no click involved.
        setPlainValue (processor, c.parameterID, before ? 1.0f : 0.0f);
        EXPECT_EQ (c.toggle->getToggleState(), before) << c.parameterID;
    }
}

TEST_F (ContentTest, OnePlayButtonAtATimeDrivesThePreview)
{
    auto& loop = content.loopPlayButton;
    auto& gate = content.gatePlayButton;

    // Gate is lit first so that the click on loop has a button to turn off. Preview mode 1 is
    // gate, 0 is loop and -1 is neither.
    click (gate);
    ASSERT_TRUE (gate.getToggleState());
    EXPECT_EQ (processor.previewMode.load(), 1);

    int gateHandlerRuns = 0;
    // The capture copies the old handler before the assignment replaces it, so the wrapper counts
    // each run and still does the real work.
    gate.onClick = [&gateHandlerRuns, handler = gate.onClick] { ++gateHandlerRuns; handler(); };

    click (loop);
    EXPECT_TRUE (loop.getToggleState());
    EXPECT_FALSE (gate.getToggleState());
    // Loop's click must darken gate without running gate's handler.
    EXPECT_EQ (gateHandlerRuns, 0);
    EXPECT_EQ (processor.previewMode.load(), 0);

    // A second click on the lit button stops the preview and leaves both dark, which a JUCE radio
    // group would not do by itself.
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
    // The fixture is new, so the count starts at zero: fourteen ticks must leave the button dark
    // and the next one lights it.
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
    // The mode has to be set before the content exists, which is why this test builds its own pair
    // instead of using the fixture.
    processor.setPreviewMode (1);
    VarnelContent content (processor);
    EXPECT_TRUE (content.gatePlayButton.getToggleState());
    EXPECT_FALSE (content.loopPlayButton.getToggleState());
}

TEST_F (ContentTest, PresetButtonsApplyTheirGatePreset)
{
    const char* texts[] { "KESTLE 5", "8THS", "16THS", "OFFBEAT", "STUTTER" };
    // Counting down puts preset 0 last, so its check starts from the mask preset 1 left, not from
    // the one a new processor has.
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
    // Equal sizes would not prove sharing. JUCE images are handles to reference-counted pixel
    // data, so the same pointer means one backdrop in memory.
    EXPECT_EQ (content.haloImage.getPixelData(), other.haloImage.getPixelData());
}

TEST_F (ContentTest, HoveringAPadLightsItsChopOnTheVocalStrip)
{
    MouseGesture overPad3 (*content.pads[3], { 10.0f, 10.0f });
    MouseGesture overPad4 (*content.pads[4], { 10.0f, 10.0f });

    overPad3.enter();
    EXPECT_EQ (content.vocalStrip.highlightedChop, 3);
    overPad3.exit();
    // -1 stands for no highlighted chop; leaving the pad must restore it.
    EXPECT_EQ (content.vocalStrip.highlightedChop, -1);
    overPad4.enter();
    EXPECT_EQ (content.vocalStrip.highlightedChop, 4);
}

TEST_F (ContentTest, APadFlashFadesOutOverNineTicks)
{
    auto& pad = *content.pads[5];
    pad.flash = 1.0f; // as a click on a loaded pad leaves it

    for (int tick = 1; tick <= 8; ++tick)
    {
        content.timerCallback();
        // Repeated subtraction gathers rounding error, hence the tolerance. After eight ticks
        // about 0.04 is left; the ninth would give -0.08, so the flash must stop at exactly zero,
        // and later ticks must keep it there.
        EXPECT_NEAR (pad.flash, 1.0f - 0.12f * (float) tick, 1.0e-5f) << "tick " << tick;
    }
    content.timerCallback();
    EXPECT_EQ (pad.flash, 0.0f);
    content.timerCallback();
    EXPECT_EQ (pad.flash, 0.0f);
    EXPECT_EQ (content.pads[4]->flash, 0.0f) << "a pad that was not clicked";
}

TEST_F (ContentTest, ChipsDragTheFilesTheirExportsWrite)
{
    ScopedExportHome home;
    auto rendered = std::make_shared<const juce::AudioBuffer<float>> (2, 4410);
    processor.vocalName = "TAKE";
    // Two loaded pads are what makes ALL CHOPS drag two files, while the other chips drag one.
    for (int i : { 0, 1 })
    {
        processor.pads[i].buffer = rendered;
        processor.pads[i].loaded = true;
    }
    processor.loop = { rendered, {}, "KESTLE 5" };
    processor.gate = { rendered, {}, "VOCAL HOLD" };

    struct Case
    {
        DragChip* chip;
        const char* label;
        bool primary;
        // A function, so that the export runs only when called after the drag. Calling it while
        // building the table would write the file before the chip had its turn.
        std::function<juce::StringArray()> expected;
    };

    const Case cases[] {
        { &content.loopWavChip, "LOOP WAV", true, [&] { return juce::StringArray (processor.exportLoopWav().getFullPathName()); } },
        { &content.patternMidiChip, "PATTERN MIDI", false, [&] { return juce::StringArray (processor.exportPatternMidi().getFullPathName()); } },
        { &content.allChopsChip, "ALL CHOPS", false, [&] { return processor.exportAllChops(); } },
        { &content.gateWavChip, "GATE WAV", true, [&] { return juce::StringArray (processor.exportGateWav().getFullPathName()); } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.chip->label, c.label);
        EXPECT_EQ (c.chip->primary, c.primary) << c.label;

        // A new spy for each chip, so exactly one call means this drag started once and no earlier
        // drag is counted.
        DragSpy spy;
        MouseGesture drag (*c.chip, { 10.0f, 10.0f });
        drag.press();
        drag.dragBy (12.0f, 0.0f);
        drag.release();

        // Must stop the test on failure, since the lines below read the first call.
        ASSERT_EQ (spy.calls.size(), 1u) << c.label;
        EXPECT_EQ (spy.calls[0].files, c.expected()) << c.label; // the second export reuses the file
        EXPECT_EQ (spy.calls[0].files.size(), juce::String (c.label) == "ALL CHOPS" ? 2 : 1) << c.label;
        for (const auto& path : spy.calls[0].files)
            EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
    }
}

TEST_F (ContentTest, ChipsDragNothingWhileNothingIsRendered)
{
    ScopedExportHome home;
    // The fixture's processor has had no vocal or buffers put in, so the same gesture as above
    // must not reach the spy.
    for (auto* chip : { &content.loopWavChip, &content.patternMidiChip, &content.allChopsChip, &content.gateWavChip })
    {
        DragSpy spy;
        MouseGesture drag (*chip, { 10.0f, 10.0f });
        drag.press();
        drag.dragBy (12.0f, 0.0f);
        drag.release();
        EXPECT_TRUE (spy.calls.empty()) << chip->label;
    }
}

TEST_F (ContentTest, PatternMidiChipSaysRhythmWhileThePatternMovesPitch)
{
    // -1 means not found. The scan keeps the last pattern of each kind, and the two asserts stop
    // the test before a missing one is used as a choice.
    int moving = -1, still = -1;
    for (int i = 0; i < (int) processor.patterns.size(); ++i)
    {
        const auto& steps = processor.patterns[(size_t) i].steps;
        // A single step more than 0.01 semitones off, up or down, makes the whole pattern count as
        // moving.
        const bool moves = std::any_of (steps.begin(), steps.end(), [] (const PatternStep& s) { return std::abs (s.semitones) > 0.01f; });
        (moves ? moving : still) = i;
    }
    ASSERT_GE (moving, 0);
    ASSERT_GE (still, 0);

    // The pattern's index is used as the parameter's value, so the choices must be in the order of
    // processor.patterns.
    setPlainValue (processor, ParamIDs::pattern, (float) moving);
    content.changeListenerCallback (&processor);
    EXPECT_EQ (content.patternMidiChip.label, "MIDI (RHYTHM)");

    // Host automation without a broadcast: the chip follows within 15 ticks.
    setPlainValue (processor, ParamIDs::pattern, (float) still);
    // Any fifteen ticks in a row include one refresh, wherever the count stood before.
    for (int tick = 0; tick < 15; ++tick)
        content.timerCallback();
    EXPECT_EQ (content.patternMidiChip.label, "PATTERN MIDI");
}
