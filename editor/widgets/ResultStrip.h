#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VarnelProcessor;
struct RenderResult;

// Shows the rendered two-bar loop (index 0) or gate (index 1) as peaks over a grid of
// sixteenth notes, with the preview playhead and a caption, and drags its WAV file out.
// It reads the processor when painted; the content panel decides when to repaint.
class ResultStrip : public juce::Component
{
public:
    ResultStrip (VarnelProcessor& processor, int index);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const RenderResult& result() const;
    void paintGrid (juce::Graphics& g, juce::Rectangle<int> area) const;

    VarnelProcessor& processor;
    int index;
    bool dragging = false; // a drag-out has been tried in the current mouse gesture

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultStrip)
};
