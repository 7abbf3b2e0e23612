#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VarnelProcessor;

// The step under a mouse at x in a grid `width` pixels wide: integer arithmetic,
// truncated, a width below 2 taken as 1, and limited to 0..15, so a mouse held down
// outside the grid selects the nearest end step.
int gateStepAt (int x, int width);

// Shows and edits the processor's 16 gate steps. A click toggles the step under the
// mouse; dragging then paints that step's new value onto every step the mouse enters.
class GateGrid : public juce::Component
{
public:
    explicit GateGrid (VarnelProcessor& processor);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void setStep (int step, bool on);

    VarnelProcessor& processor;
    bool paintValue = true; // the value the pressed step was toggled to
    int lastStep = -1;      // the step the mouse was last on in this gesture

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateGrid)
};
