/*
 * Resets the loop result before publishing the bank, and answers false when asked about pitch
 * moves.
 */
#include "engine/VarnelProcessor.h"

void VarnelProcessor::rebuildLoop()
{
    loop = {};
    publishBank();
}

bool VarnelProcessor::patternHasPitchMoves() const
{
    return false;
}
