#pragma once

// Wall-clock timing shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <vector>

// The milliseconds that each of `runs` calls of run (i), i counting from 0, took,
// sorted from fastest to slowest.
template <typename Run>
std::vector<double> sortedMilliseconds (int runs, Run&& run)
{
    std::vector<double> ms;
    ms.reserve ((size_t) runs);
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        run (i);
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (ms.begin(), ms.end());
    return ms;
}
