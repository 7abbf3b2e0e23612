#pragma once

#include <cstddef>
#include <random>
#include <vector>

// Reproducible white noise in [-0.5, 0.5) for stretch tests.
inline std::vector<float> noise (std::size_t count, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> x (count);
    for (auto& v : x)
        v = dist (rng);
    return x;
}
