#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The 16 gate steps as one atomic bit mask (bit i = step i), so a state restore on a
// host thread and the message thread's reads never race. Reads like a bool array.
class GateStepMask
{
public:
    GateStepMask() = default;
    explicit GateStepMask (const std::array<bool, 16>& steps) { *this = steps; }

    GateStepMask& operator= (const std::array<bool, 16>& steps)
    {
        setMask (maskOf (steps));
        return *this;
    }

    bool operator[] (size_t step) const { return (((unsigned) bits.load() >> step) & 1u) != 0; }

    // All 16 steps from one load, so a concurrent change is seen whole or not at all.
    std::array<bool, 16> toArray() const
    {
        const auto m = (unsigned) bits.load();
        std::array<bool, 16> steps {};
        for (size_t i = 0; i < 16; ++i)
            steps[i] = ((m >> i) & 1u) != 0;
        return steps;
    }

    int mask() const { return bits.load(); }
    void setMask (int newMask) { bits.store ((uint16_t) (newMask & 0xffff)); }

    static int maskOf (const std::array<bool, 16>& steps)
    {
        int m = 0;
        for (size_t i = 0; i < 16; ++i)
            if (steps[i])
                m |= 1 << i;
        return m;
    }

private:
    std::atomic<uint16_t> bits { 0 };
};
