#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VarnelProcessor;

// One of the 16 chop pads: shows its chop's number, note, waveform, length and the
// key that plays it; a click previews the chop, a drag hands its WAV to the host.
class PadComponent : public juce::Component
{
public:
    PadComponent (VarnelProcessor& owner, int padIndex);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onHover; // the pad's index when the mouse enters, -1 when it leaves
    float flash = 0.0f;                // click flash, 1 right after a click; decayed by the content panel

private:
    bool isLoaded() const;

    VarnelProcessor& processor;
    int index;
    bool dragging = false; // a drag-out was tried in this mouse gesture
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadComponent)
};
