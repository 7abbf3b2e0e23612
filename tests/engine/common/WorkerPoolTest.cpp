#include "engine/common/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST (WorkerPool, AWaitingThreadHelpsTheNamedGroupUntilItsOwnIsDone)
{
    WorkerPool pool (1);
    std::atomic<bool> release { false }, awaitedStarted { false };
    WorkerPool::Group awaited (pool), helped (pool), untouched (pool);
    awaited.run ([&]
    {
        // Ends by itself after a while, so a waiting thread that does not help fails
        // the test instead of hanging it.
        awaitedStarted = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (! release && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    });
    while (! awaitedStarted)
        std::this_thread::yield();

    // The worker is busy with the awaited task: the waiting thread runs the helped
    // group's tasks meanwhile, the last of which lets the awaited task end.
    std::atomic<bool> untouchedRan { false };
    std::thread::id untouchedRunner;
    untouched.run ([&]
    {
        untouchedRunner = std::this_thread::get_id();
        untouchedRan = true;
    });
    std::vector<std::thread::id> helpers;
    for (int i = 0; i < 3; ++i)
        helped.run ([&helpers, &release, i]
        {
            helpers.push_back (std::this_thread::get_id());
            release = i == 2;
        });

    awaited.waitHelping (helped);
    EXPECT_TRUE (release.load());
    helped.wait();
    EXPECT_EQ (helpers, std::vector<std::thread::id> (3, std::this_thread::get_id()));

    // The other group's task is left to the worker.
    while (! untouchedRan)
        std::this_thread::yield();
    untouched.wait();
    EXPECT_NE (untouchedRunner, std::this_thread::get_id());
}
