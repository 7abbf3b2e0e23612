#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small labelled chip that asks its provider for files when dragged and drags them
// out to the host. Primary chips are filled orange, plain ones outlined.
class DragChip : public juce::Component
{
public:
    DragChip (juce::String label, std::function<juce::StringArray()> provider);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    std::function<juce::StringArray()> provider; // full paths to drag; may be empty

public:
    bool primary = false; // drawn filled orange instead of plain
    juce::String label;   // the caption after the arrow; repaint after changing it

private:
    bool dragging = false; // a drag-out has been tried in the current gesture
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragChip)
};
