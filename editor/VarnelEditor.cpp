#include "editor/VarnelEditor.h"

#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"

VarnelEditor::VarnelEditor (VarnelProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (960, 732);
}

void VarnelEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBg);
}
