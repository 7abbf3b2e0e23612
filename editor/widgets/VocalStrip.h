#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VarnelProcessor;

// The strip through which a vocal enters: drop an audio file on it or click it to
// browse. With a vocal loaded it shows the waveform, a marker per chop (the hovered
// pad's chop lit) and a status pill; without one, a prompt, a hint and any load error.
class VocalStrip : public juce::Component,
                   public juce::FileDragAndDropTarget
{
public:
    explicit VocalStrip (VarnelProcessor& owner);

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Whether a click has made a file dialog (kept until the next click replaces it).
    bool hasDialog() const noexcept { return chooser != nullptr; }

    int highlightedChop = -1; // index of the chop to light, -1 for none; set by the content panel

private:
    void paintLoaded (juce::Graphics& g, juce::Rectangle<int> bounds);
    void paintEmpty (juce::Graphics& g, juce::Rectangle<int> bounds);

    VarnelProcessor& processor;
    bool dragOver = false;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VocalStrip)
};
