/*
 * Threads claim indices from one atomic counter, so a slow task does not hold up the others; the
 * calling thread works too, then joins the helpers.
 */
#include "engine/common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void parallelFor (int count, const std::function<void (int)>& task)
{
    if (count <= 0)
        return;

    std::atomic<int> next { 0 };
    const auto work = [&]
    {
        for (int i = next++; i < count; i = next++)
            task (i);
    };

    const int cores = (int) std::max (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    // count is at least 1 here, so the subtraction cannot wrap; the one taken off is the calling
    // thread.
    helpers.reserve ((size_t) std::min (cores, count) - 1);
    try
    {
        for (int t = 1; t < std::min (cores, count); ++t)
            helpers.emplace_back (work);
    }
    catch (const std::system_error&)
    {
        // No more threads available: the calling thread takes the rest.
    }

    work();
    for (auto& helper : helpers)
        helper.join();
}
