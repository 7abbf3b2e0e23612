#pragma once

#include "editor/kit/TamberLookAndFeel.h"
#include "editor/panel/KnobTable.h"
#include "editor/widgets/DragChip.h"
#include "editor/widgets/GateGrid.h"
#include "editor/widgets/PadComponent.h"
#include "editor/widgets/ResultStrip.h"
#include "editor/widgets/VocalStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class VarnelProcessor;

// The editor's single content: every control of the plug-in in a panel of fixed
// logical size (ContentSize), attached to the processor's parameters and wired to
// its operations. It repaints as a whole on every change broadcast of the processor
// and polls it 30 times a second for what moves without one: pad flashes, preview
// playheads and the vocal strip while an analysis runs. The timer only reads and
// repaints.
//
// The children are public so that the window's tests can reach them; only the
// content itself changes them.
class VarnelContent : public juce::Component,
                      public juce::ChangeListener,
                      public juce::Timer
{
public:
    explicit VarnelContent (VarnelProcessor& processor);
    ~VarnelContent() override;

    void paint (juce::Graphics& g) override;  // VarnelContentPaint.cpp
    void resized() override;                  // VarnelContentLayout.cpp
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::Slider& knob (Knob k) { return knobs[(size_t) k]; }
    juce::Label& knobLabel (Knob k) { return knobLabels[(size_t) k]; }

    // Declaration order matters: members are destroyed in reverse, so every
    // parameter attachment goes before the control it is attached to, and the
    // look-and-feel outlives every child.
    TamberLookAndFeel lookAndFeel;
    VarnelProcessor& processor;
    VocalStrip vocalStrip { processor };
    juce::OwnedArray<PadComponent> pads;
    std::array<juce::Slider, knobCount> knobs;
    std::array<juce::Label, knobCount> knobLabels;
    juce::ComboBox keyBox, scaleBox, pitchModeBox, patternBox, gateSrcBox;
    juce::ToggleButton reverseToggle { "REVERSE" }, syncToggle { "SYNC" };
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    ResultStrip loopStrip { processor, 0 }, gateStrip { processor, 1 };
    juce::TextButton loopPlayButton { "PLAY" }, gatePlayButton { "PLAY" };
    DragChip loopWavChip, patternMidiChip, allChopsChip, gateWavChip; // their providers export on demand
    GateGrid gateGrid { processor };
    std::array<juce::TextButton, 5> presetButtons { { juce::TextButton { "KESTLE 5" }, juce::TextButton { "8THS" },
                                                      juce::TextButton { "16THS" }, juce::TextButton { "OFFBEAT" },
                                                      juce::TextButton { "STUTTER" } } };
    juce::Rectangle<int> padsArea, chopPanel, loopPanel, gatePanel, headerArea; // written by resized, read by paint
    int tickCount = 0;                                                         // timer ticks since the last refresh
    juce::Path titlePath, titleShadow;
    juce::Image haloImage, speckleImage;

private:
    // Brings the PLAY buttons and the PATTERN MIDI chip's caption in line with the processor.
    void refreshFromProcessor();
    void addKnob (juce::Slider& slider, juce::Label& label, const juce::String& caption, const juce::String& parameterID);
    // Replaces the text functions the slider attachment installed.
    void setKnobText (juce::Slider& slider, const KnobFormat& format);
    void addChoiceBox (juce::ComboBox& box, const juce::String& parameterID);
    // A PLAY button lit by a click darkens the other one without running its handler.
    void playClicked (juce::Button& clicked, juce::Button& other, int previewMode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelContent)
};
