/*
 * Returns a copy of the input samples at the same length; a zero or negative count gives an empty
 * vector.
 */
#include "engine/PitchShift.h"

std::vector<float> pitchShiftKeepLength (const float* samples, int count, double, float)
{
    return std::vector<float> (samples, samples + (count > 0 ? count : 0));
}
