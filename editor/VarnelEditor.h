#pragma once

#include "editor/kit/TamberLookAndFeel.h"
#include "editor/panel/VarnelContent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VarnelProcessor;

// The plug-in window. It holds the whole interface as one content panel of fixed
// logical size and scales it uniformly to its own width, so the layout is never
// computed for any other size. The window opens at a size that fits the primary
// display and resizes within fixed limits at the content's aspect ratio.
class VarnelEditor : public juce::AudioProcessorEditor
{
public:
    explicit VarnelEditor (VarnelProcessor& owner);
    ~VarnelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Draws the corner resizer; the content draws with its own instance. Declared
    // first so that it outlives the content.
    TamberLookAndFeel lookAndFeel;
    VarnelContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelEditor)
};
