#include "editor/VarnelEditor.h"

#include "editor/Palette.h"
#include "engine/VarnelProcessor.h"

VarnelEditor::VarnelEditor (VarnelProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (960, 732);
}

void VarnelEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBg);
}
