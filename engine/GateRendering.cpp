/*
 * Keeps the gate steps both as a member and as a state property, then marks the gate dirty;
 * presets take the same path. A rebuild resets the gate result before publishing the bank.
 */
#include "engine/Gate.h"
#include "engine/VarnelProcessor.h"

void VarnelProcessor::setGateSteps (std::array<bool, 16> steps)
{
    gateSteps = steps;
    setStateProperty ("gateSteps", gateSteps.mask());
    // Raised last, when the new steps are already in place.
    gateDirty.exchange (true);
}

void VarnelProcessor::applyGatePreset (int preset)
{
    setGateSteps (gatePreset (preset));
}

void VarnelProcessor::rebuildGate()
{
    gate = {};
    publishBank();
}
