#pragma once

#include <juce_core/juce_core.h>

struct Pad;

// The four texts a chop pad shows.
struct PadTexts
{
    juce::String number; // "01" to "16"
    juce::String note;   // the note shown for the chop, "-" without one
    juce::String length; // the rendered chop's length, "210ms"
    juce::String key;    // the MIDI note that plays the pad, "KEY C3"
};

PadTexts padTexts (const Pad& pad, int index, double vocalRate);
