#pragma once

#include <juce_core/juce_core.h>

// An export's base name in two parts: the vocal's name, which can be of any length,
// and the detail after it (" chop 03 C3", " STUTTER x4 135bpm").
struct ExportName
{
    juce::String vocal;
    juce::String detail;
};

// The file name up to the four hex digits and the extension: the legal base name
// (without the characters " # @ , ; : < > * ^ | ? \ /, trimmed), "_", the time stamp
// and "_". The vocal's part is cut by whole characters so that the whole name, digits
// and extension included, fits the 255 bytes a file name may have: the detail and the
// time stamp are never lost.
juce::String exportFileStem (const ExportName& name, const juce::String& timeStamp, const juce::String& extension);
