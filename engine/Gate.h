#pragma once

#include <array>
#include <cstddef>

// The 16 steps of gate preset 0 to 4; any other preset is all off.
std::array<bool, 16> gatePreset (int preset);
