#pragma once

#include "editor/panel/KnobText.h"

#include <array>

// The content's 13 knobs, in the order they are built.
enum class Knob
{
    pitch, length, tight, hpf, drive, room, pump, bpm, gateAtk, gateRel, gateDepth, bright, master
};

constexpr int knobCount = 13;

struct KnobRow
{
    juce::String caption;
    juce::String parameterID;
    KnobFormat format;
};

// One row per knob, indexed by Knob.
const std::array<KnobRow, knobCount>& knobTable();
