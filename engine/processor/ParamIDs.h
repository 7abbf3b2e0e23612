#pragma once

#include <juce_core/juce_core.h>

// The 20 parameter IDs, shared by the processor and the editor.
namespace ParamIDs
{
extern const juce::String pitch, length, tight, hpf, drive, room, key, scale, reverse, pitchMode,
    pattern, bpm, sync, pump, gateSrc, gateAtk, gateRel, gateDepth, bright, master;
}
