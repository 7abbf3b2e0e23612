/*
 * Turns a chop and its pad index into the four display strings; a null buffer counts as zero
 * samples and reads "0ms".
 */
#include "editor/widgets/PadTexts.h"

#include "engine/common/EngineRecords.h"
#include "engine/common/NoteNames.h"

PadTexts padTexts (const Pad& pad, int index, double vocalRate)
{
    const auto samples = pad.buffer != nullptr ? pad.buffer->getNumSamples() : 0;
    // Index 0 gives "01" and MIDI note 60; 9261 samples at 44100 Hz give "210ms".
    return { juce::String (index + 1).paddedLeft ('0', 2),
             midiNoteName (pad.shownNote),
             juce::String (juce::roundToInt (samples * 1000.0 / vocalRate)) + "ms",
             "KEY " + midiNoteName ((float) (60 + index)) };
}
