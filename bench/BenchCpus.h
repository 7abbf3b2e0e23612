#pragma once

// CPU pinning shared by the benchmarks.

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <vector>

// The CPUs this process may run on (narrowed by `taskset`), in order.
inline std::vector<int> allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    sched_getaffinity (0, sizeof (set), &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET ((size_t) cpu, &set))
            cpus.push_back (cpu);
    return cpus;
}

// Keeps the calling thread, and every thread or process it starts meanwhile, on the
// first `count` allowed CPUs for the scope's lifetime.
class PinnedToCpus
{
public:
    explicit PinnedToCpus (int count)
    {
        pthread_getaffinity_np (pthread_self(), sizeof (previous), &previous);
        const auto cpus = allowedCpus();
        cpu_set_t set;
        CPU_ZERO (&set);
        for (int i = 0; i < std::min (count, (int) cpus.size()); ++i)
            CPU_SET ((size_t) cpus[(size_t) i], &set);
        pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
    }

    ~PinnedToCpus() { pthread_setaffinity_np (pthread_self(), sizeof (previous), &previous); }

    PinnedToCpus (const PinnedToCpus&) = delete;
    PinnedToCpus& operator= (const PinnedToCpus&) = delete;

private:
    cpu_set_t previous;
};
