#pragma once

// Wall-clock timing shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <vector>

// The milliseconds one call of work() took.
template <typename Work>
double millisecondsOf (Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// The milliseconds that each of `runs` calls of run (i), i counting from 0, took,
// sorted from fastest to slowest.
template <typename Run>
std::vector<double> sortedMilliseconds (int runs, Run&& run)
{
    std::vector<double> ms;
    ms.reserve ((size_t) runs);
    for (int i = 0; i < runs; ++i)
        ms.push_back (millisecondsOf ([&run, i] { run (i); }));
    std::sort (ms.begin(), ms.end());
    return ms;
}

// Median and range of repeated timings.
struct Spread
{
    double median = 0.0, least = 0.0, most = 0.0;
};

inline Spread spreadOf (std::vector<double> timings)
{
    if (timings.empty())
        return {};
    std::sort (timings.begin(), timings.end());
    return { timings[timings.size() / 2], timings.front(), timings.back() };
}
