/*
 * Builds the editor's controls, ties them to the processor's parameters and keeps what they show
 * in step with it. The constructor sets the look-and-feel first, creates and attaches the children
 * next, and only then starts listening and polling and sets the size. From there state arrives by
 * two routes that meet in refreshFromProcessor: change broadcasts at once, and the timer for
 * changes that come without one. User actions take the opposite route, through parameter
 * attachments or handlers that call the processor directly.
 */
#include "editor/panel/VarnelContent.h"

#include "editor/kit/Backdrops.h"
#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "editor/panel/ContentSize.h"
#include "editor/panel/SharedBackdrops.h"
#include "editor/panel/TitleArt.h"
#include "engine/processor/AnalysisJob.h"
#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

#include <algorithm>

namespace
{
// What a chip drags for one exported file: its full path, or nothing when the export
// wrote no file.
juce::StringArray pathIfWritten (const juce::File& file)
{
    return file.existsAsFile() ? juce::StringArray (file.getFullPathName()) : juce::StringArray();
}
} // namespace

// The chips receive functions, not files: an export runs only when its chip is dragged. ALL CHOPS
// returns the processor's own list without the existence check of the other three.
VarnelContent::VarnelContent (VarnelProcessor& p)
    : processor (p),
      loopWavChip ("LOOP WAV", [this] { return pathIfWritten (processor.exportLoopWav()); }),
      patternMidiChip ("PATTERN MIDI", [this] { return pathIfWritten (processor.exportPatternMidi()); }),
      allChopsChip ("ALL CHOPS", [this] { return processor.exportAllChops(); }),
      gateWavChip ("GATE WAV", [this] { return pathIfWritten (processor.exportGateWav()); })
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (vocalStrip);

    for (int i = 0; i < 16; ++i)
    {
        auto* pad = pads.add (new PadComponent (processor, i));
        pad->onHover = [this] (int hovered)
        {
            vocalStrip.highlightedChop = hovered;
            vocalStrip.repaint();
        };
        addAndMakeVisible (pad);
    }

    // Row i of knobTable() describes knobs[i], and knob() indexes the same array by enum value, so
    // the rows must follow the order of Knob.
    for (size_t i = 0; i < knobs.size(); ++i)
        addKnob (knobs[i], knobLabels[i], knobTable()[i].caption, knobTable()[i].parameterID);

    // After the attachments: each one installed its own text functions.
    for (size_t i = 0; i < knobs.size(); ++i)
        setKnobText (knobs[i], knobTable()[i].format);

    addChoiceBox (keyBox, ParamIDs::key);
    addChoiceBox (scaleBox, ParamIDs::scale);
    addChoiceBox (pitchModeBox, ParamIDs::pitchMode);
    addChoiceBox (patternBox, ParamIDs::pattern);
    addChoiceBox (gateSrcBox, ParamIDs::gateSrc);

    addAndMakeVisible (reverseToggle);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, ParamIDs::reverse, reverseToggle));
    addAndMakeVisible (syncToggle);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, ParamIDs::sync, syncToggle));

    addAndMakeVisible (loopStrip);
    addAndMakeVisible (gateStrip);
    addAndMakeVisible (loopPlayButton);
    addAndMakeVisible (gatePlayButton);
    // JUCE flips the toggle state before calling onClick, so playClicked reads the state after the
    // click.
    loopPlayButton.setClickingTogglesState (true);
    gatePlayButton.setClickingTogglesState (true);
    loopPlayButton.onClick = [this] { playClicked (loopPlayButton, gatePlayButton, 0); };
    gatePlayButton.onClick = [this] { playClicked (gatePlayButton, loopPlayButton, 1); };

    loopWavChip.primary = true;
    gateWavChip.primary = true;
    for (auto* chip : { &loopWavChip, &patternMidiChip, &allChopsChip, &gateWavChip })
        addAndMakeVisible (chip);
    addAndMakeVisible (gateGrid);

    for (int k = 0; k < (int) presetButtons.size(); ++k)
    {
        auto& button = presetButtons[(size_t) k];
        // k is the button's place in presetButtons and also the preset number, so the captions
        // must keep the order of the presets.
        button.onClick = [this, k]
        {
            processor.applyGatePreset (k);
            gateGrid.repaint();
        };
        addAndMakeVisible (button);
    }

    titlePath = makeTitlePath();
    titleShadow = titlePath;
    titleShadow.applyTransform (juce::AffineTransform::translation (3.0f, 3.0f));

    haloImage = contentHaloImage();
    speckleImage = makeSpeckleImage (560, 380, 21, Palette::pink, 2600);

    processor.addChangeListener (this);
    startTimerHz (30);
    // resized() runs inside this call and places the pads that exist by then, so it must follow
    // their creation.
    setSize (ContentSize::width, ContentSize::height);
    refreshFromProcessor();
}

VarnelContent::~VarnelContent()
{
    processor.removeChangeListener (this);
    // The lookAndFeel member is destroyed before the Component base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

void VarnelContent::addKnob (juce::Slider& slider, juce::Label& label, const juce::String& caption, const juce::String& parameterID)
{
    // Added first: a slider makes its value box with the look-and-feel it has when its
    // style is set, and only as a child does it have the content's.
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 62, 14);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, parameterID, slider));

    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (monoFont (9.5f).withExtraKerningFactor (0.18f));
    label.setColour (juce::Label::textColourId, Palette::textSoft);
    addAndMakeVisible (label);
}

void VarnelContent::setKnobText (juce::Slider& slider, const KnobFormat& format)
{
    slider.textFromValueFunction = [format] (double value) { return knobText (value, format); };
    slider.valueFromTextFunction = [format] (const juce::String& text) { return knobValueFromText (text, format); };
    // Assigning the functions does not change the text already shown, so the current value is
    // formatted again here.
    slider.updateText();
}

void VarnelContent::addChoiceBox (juce::ComboBox& box, const juce::String& parameterID)
{
    // The items go in before the attachment is made, because it selects the entry for the
    // parameter's current value. Item IDs start at 1 since 0 means no selection in JUCE: choice 0
    // has ID 1.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (parameterID)))
        box.addItemList (choice->choices, 1);

    addAndMakeVisible (box);
    comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.parameters, parameterID, box));
}

void VarnelContent::playClicked (juce::Button& clicked, juce::Button& other, int previewMode)
{
    // With GATE playing, a click on LOOP darkens GATE and moves the mode straight from 1 to 0; a
    // second click on LOOP finds it off and sets -1, no preview.
    if (clicked.getToggleState())
    {
        other.setToggleState (false, juce::dontSendNotification);
        processor.setPreviewMode (previewMode);
    }
    else
    {
        processor.setPreviewMode (-1);
    }
}

void VarnelContent::refreshFromProcessor()
{
    // One read serves both buttons, so they cannot both light up if the mode changes in between;
    // -1 darkens both.
    const auto mode = processor.previewMode.load();
    loopPlayButton.setToggleState (mode == 0, juce::dontSendNotification);
    gatePlayButton.setToggleState (mode == 1, juce::dontSendNotification);

    const juce::String caption = processor.patternHasPitchMoves() ? "MIDI (RHYTHM)" : "PATTERN MIDI";
    if (caption != patternMidiChip.label)
    {
        patternMidiChip.label = caption;
        patternMidiChip.repaint();
    }
}

void VarnelContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromProcessor();
    repaint();
}

void VarnelContent::timerCallback()
{
    // A click sets a pad's flash to 1: it fades out over 9 ticks.
    for (auto* pad : pads)
        if (pad->flash > 0.0f)
        {
            // Eight steps leave 0.04 and the ninth would give -0.08; the limit makes it exactly 0,
            // so the repaints stop.
            pad->flash = std::max (0.0f, pad->flash - 0.12f);
            pad->repaint();
        }

    if (processor.previewMode.load() >= 0)
    {
        loopStrip.repaint();
        gateStrip.repaint();
    }

    if (processor.analysisJob != nullptr && ! processor.analysisJob->finished.load())
        vocalStrip.repaint();

    // Twice a second: the preview mode, which a vocal load resets, and the pattern,
    // which host automation may change, come back to the buttons and the chip.
    if (++tickCount >= 15)
    {
        tickCount = 0;
        refreshFromProcessor();
    }
}
