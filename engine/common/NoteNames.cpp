/*
 * Note and key labels share one table of sharp names.
 */
#include "engine/common/NoteNames.h"

namespace
{
const char* const noteNames[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

juce::String midiNoteName (float midiNote)
{
    if (midiNote < 0.0f)
        return "-";
    const int note = juce::roundToInt (midiNote);
    // Note 60 has index 0 and octave 60 / 12 - 2 = 3, hence C3.
    return juce::String (noteNames[note % 12]) + juce::String (note / 12 - 2);
}

juce::String keyName (int root, bool minor)
{
    if (root < 0)
        return "-";
    return juce::String (noteNames[root % 12]) + (minor ? " min" : " maj");
}
