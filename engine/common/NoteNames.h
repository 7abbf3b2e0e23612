#pragma once

#include <juce_core/juce_core.h>

// "C3" for MIDI note 60; the nearest note, halves to even; "-" below 0.
juce::String midiNoteName (float midiNote);

// "C maj", "A min"; "-" for a negative root.
juce::String keyName (int root, bool minor);
