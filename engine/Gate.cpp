/*
 * Unpacks a preset's 16-bit mask into step flags, with the lowest bit as step 0.
 */
#include "engine/Gate.h"

std::array<bool, 16> gatePreset (int preset)
{
    static constexpr int masks[] = { 18705, 21845, 65535, 17476, 65297 };
    std::array<bool, 16> steps {};

    // The range test guards the table index. Mask 65535 has all 16 bits set, so that preset turns
    // every step on.
    if (preset >= 0 && preset < 5)
        for (int i = 0; i < 16; ++i)
            steps[(std::size_t) i] = ((masks[preset] >> i) & 1) != 0;

    return steps;
}
