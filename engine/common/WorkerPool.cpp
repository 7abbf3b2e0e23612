/*
 * Runs queued tasks on a fixed set of threads and on the threads that wait for them. A task goes
 * from run() into the shared queue, is taken by workerLoop() or waitFor(), and passes through
 * execute(), which counts it off its group. One mutex guards the queue, the stop flag and the
 * pending counts, and is released while a task runs or a thread sleeps.
 */
#include "engine/common/WorkerPool.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <system_error>
#include <utility>

WorkerPool::WorkerPool (int workerThreads)
{
    threads.reserve ((size_t) std::max (0, workerThreads));
    try
    {
        for (int i = 0; i < workerThreads; ++i)
            threads.emplace_back ([this] { workerLoop(); });
    }
    catch (const std::system_error&)
    {
        // No more threads to be had: the ones started and the waiting threads do the work.
    }
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the lock, so a worker between checking its condition and falling asleep cannot
        // miss the wake-up.
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    workQueued.notify_all();
    for (auto& thread : threads)
        thread.join();
}

int WorkerPool::defaultSize()
{
    // An unknown core count is reported as 0 and taken as 1, which gives no workers; 8 cores give
    // 7.
    return (int) std::max (1u, std::thread::hardware_concurrency()) - 1;
}

void WorkerPool::workerLoop()
{
    juce::Thread::setCurrentThreadName ("Stabwright work");
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        workQueued.wait (guard, [this] { return stopping || ! queue.empty(); });
        // Stopping alone does not end a worker: tasks still queued are run first.
        if (queue.empty())
            return;

        auto item = std::move (queue.front());
        queue.pop_front();
        execute (std::move (item), guard);
    }
}

void WorkerPool::execute (Item item, std::unique_lock<std::mutex>& guard)
{
    guard.unlock();
    std::exception_ptr error;
    try
    {
        item.task();
    }
    catch (...)
    {
        error = std::current_exception();
    }
    item.task = nullptr; // whatever the task captured goes before the group learns it is done
    guard.lock();

    auto& group = *item.group;
    if (error != nullptr && group.error == nullptr)
        group.error = error;
    // Waiters of different groups share this condition variable, so all are woken and each checks
    // its own count.
    if (--group.pending == 0)
        taskFinished.notify_all();
}

void WorkerPool::waitFor (Group& group, Group* helping)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto queuedOf = [this] (const Group* owner)
    { return std::find_if (queue.begin(), queue.end(), [owner] (const Item& item) { return item.group == owner; }); };

    while (group.pending > 0)
    {
        auto next = queuedOf (&group);
        if (next == queue.end() && helping != nullptr)
            next = queuedOf (helping);
        if (next == queue.end())
        {
            // The tasks left are running on other threads, so there is nothing to help with until
            // a group finishes.
            taskFinished.wait (guard);
            continue;
        }

        auto item = std::move (*next);
        queue.erase (next);
        execute (std::move (item), guard);
    }
}

void WorkerPool::forEach (int count, const std::function<void (int)>& task)
{
    // The queued lambdas refer to the caller's task; the group's destructor waits for them even if
    // queuing throws.
    Group group (*this);
    for (int i = 0; i < count; ++i)
        group.run ([&task, i] { task (i); });
    group.wait();
}

WorkerPool::Group::Group (WorkerPool& owner) : pool (owner) {}

WorkerPool::Group::~Group()
{
    pool.waitFor (*this, nullptr);
}

void WorkerPool::Group::run (std::function<void()> task)
{
    {
        const std::lock_guard<std::mutex> guard (pool.lock);
        pool.queue.push_back ({ this, std::move (task) });
        ++pending;
    }
    pool.workQueued.notify_one();
}

void WorkerPool::Group::wait()
{
    waitHelping (*this);
}

void WorkerPool::Group::waitHelping (Group& other)
{
    pool.waitFor (*this, &other);
    // Taking the error out leaves the group clear, so a later wait does not throw it again.
    if (auto failure = std::exchange (error, nullptr))
        std::rethrow_exception (failure);
}
