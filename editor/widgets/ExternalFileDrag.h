#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Every drag-out of the editor (pads, result strips, chips) hands its files to the
// host through this one function. It is JUCE's external file drag unless replaced,
// which lets tests see what would be dragged without a display.
using ExternalFileDragFunction = std::function<bool (const juce::StringArray& files, bool canMoveFiles, juce::Component* source)>;

ExternalFileDragFunction& externalFileDrag();

// Drags the files out with the component as the source; the files are never moved.
bool startExternalFileDrag (const juce::StringArray& files, juce::Component& source);
