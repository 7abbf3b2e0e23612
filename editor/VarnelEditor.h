#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VarnelProcessor;

// The plug-in window.
class VarnelEditor : public juce::AudioProcessorEditor
{
public:
    explicit VarnelEditor (VarnelProcessor& owner);

    void paint (juce::Graphics& g) override;
    void resized() override {}
};
