#include "engine/common/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

TEST (WorkerPool, EveryTaskRunsOnceOnTheSameThreadsEachTime)
{
    for (const int workers : { 0, 1, 3 })
    {
        WorkerPool pool (workers);
        ASSERT_EQ (pool.size(), workers);

        std::set<std::thread::id> seen;
        for (int call = 0; call < 3; ++call)
        {
            std::vector<std::atomic<int>> runs (300);
            std::vector<std::thread::id> where (runs.size());
            pool.forEach ((int) runs.size(), [&] (int i)
            {
                ++runs[(size_t) i];
                where[(size_t) i] = std::this_thread::get_id();
            });
            for (size_t i = 0; i < runs.size(); ++i)
                EXPECT_EQ (runs[i].load(), 1) << workers << " workers, task " << i;
            seen.insert (where.begin(), where.end());
        }

        // The caller and the pool's own threads, kept from call to call.
        EXPECT_LE ((int) seen.size(), workers + 1) << workers;
        if (workers == 0)
        {
            EXPECT_EQ (seen, std::set<std::thread::id> { std::this_thread::get_id() });
        }
    }
}

TEST (WorkerPool, AThrowingTaskIsRethrownOnceTheOthersHaveRun)
{
    for (const int workers : { 0, 2 })
    {
        WorkerPool pool (workers);
        std::atomic<int> finished { 0 };
        {
            WorkerPool::Group group (pool);
            for (int i = 0; i < 40; ++i)
                group.run ([&finished, i]
                {
                    if (i % 10 == 7)
                        throw std::runtime_error ("render failed");
                    ++finished;
                });
            EXPECT_THROW (group.wait(), std::runtime_error) << workers;
            EXPECT_EQ (finished.load(), 36) << workers;
        }

        // The pool is unharmed.
        int sum = 0;
        pool.forEach (10, [&sum] (int i) { if (i == 0) sum = 1; });
        EXPECT_EQ (sum, 1) << workers;
    }
}

TEST (WorkerPool, WaitingForOneGroupNeitherRunsNorAwaitsAnother)
{
    WorkerPool pool (1);
    std::atomic<bool> release { false }, longTaskStarted { false }, queuedBehindRan { false };
    WorkerPool::Group longGroup (pool), shortGroup (pool);
    longGroup.run ([&]
    {
        longTaskStarted = true;
        while (! release)
            std::this_thread::yield();
    });
    while (! longTaskStarted)
        std::this_thread::yield();
    longGroup.run ([&queuedBehindRan] { queuedBehindRan = true; });

    // The only worker is busy: the waiting thread runs its own group's task, and not
    // the other group's task queued before it.
    bool shortRan = false;
    shortGroup.run ([&shortRan] { shortRan = true; });
    shortGroup.wait();
    EXPECT_TRUE (shortRan);
    EXPECT_FALSE (queuedBehindRan.load());

    release = true;
    longGroup.wait();
    EXPECT_TRUE (queuedBehindRan.load());
}

TEST (WorkerPool, ATaskMayWaitForAGroupOfItsOwn)
{
    WorkerPool pool (2);
    std::atomic<int> inner { 0 };
    pool.forEach (6, [&] (int) { pool.forEach (5, [&] (int) { ++inner; }); });
    EXPECT_EQ (inner.load(), 30);
}
