/*
 * Supplies each knob's caption, parameter ID and number format from one table, built on the first
 * call and returned by reference.
 */
#include "editor/panel/KnobTable.h"

#include "engine/processor/ParamIDs.h"

const std::array<KnobRow, knobCount>& knobTable()
{
    // Rows must follow the order of Knob, since they are looked up by its value. A forgotten row
    // still compiles and leaves an empty one at the end. Formats read suffix, scale, decimals: { "
    // ms", 1.0, 1 } shows 2.5 as "2.5 ms".
    static const std::array<KnobRow, knobCount> rows {{
        { "PITCH", ParamIDs::pitch, { " st", 1.0, 0 } },
        { "LENGTH", ParamIDs::length, { " ms", 1.0, 0 } },
        { "TIGHT", ParamIDs::tight, { " %", 100.0, 0 } },
        { "HPF", ParamIDs::hpf, { " Hz", 1.0, 0 } },
        { "DRIVE", ParamIDs::drive, { " %", 100.0, 0 } },
        { "ROOM", ParamIDs::room, { " %", 100.0, 0 } },
        { "PUMP", ParamIDs::pump, { " %", 100.0, 0 } },
        { "BPM", ParamIDs::bpm, { " bpm", 1.0, 1 } },
        { "ATK", ParamIDs::gateAtk, { " ms", 1.0, 1 } },
        { "REL", ParamIDs::gateRel, { " ms", 1.0, 0 } },
        { "DEPTH", ParamIDs::gateDepth, { " %", 100.0, 0 } },
        { "BRIGHT", ParamIDs::bright, { " %", 100.0, 0 } },
        { "OUT", ParamIDs::master, { " dB", 1.0, 1 } },
    }};
    return rows;
}
