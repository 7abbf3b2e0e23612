/*
 * Defines each ID once; saved states find their parameters by this text, so a changed string loses
 * the value stored under it.
 */
#include "engine/processor/ParamIDs.h"

namespace ParamIDs
{
const juce::String pitch ("pitch"), length ("length"), tight ("tight"), hpf ("hpf"), drive ("drive"),
    room ("room"), key ("key"), scale ("scale"), reverse ("reverse"), pitchMode ("pitchMode"),
    pattern ("pattern"), bpm ("bpm"), sync ("sync"), pump ("pump"), gateSrc ("gateSrc"),
    gateAtk ("gateAtk"), gateRel ("gateRel"), gateDepth ("gateDepth"), bright ("bright"),
    master ("master");
}
