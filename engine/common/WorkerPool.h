#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads, started once and kept for the owner's lifetime,
// that runs groups of independent tasks. A thread waiting for its group runs the
// group's queued tasks itself, so a pool without workers runs everything on the
// waiting thread, and a task may wait for a group of its own.
class WorkerPool
{
public:
    // Starts up to `workerThreads` workers; fewer when the system refuses threads.
    explicit WorkerPool (int workerThreads);
    ~WorkerPool();

    int size() const { return (int) threads.size(); }

    // One worker per core beside the thread that waits.
    static int defaultSize();

    // Tasks that are waited for together. A task that throws does not stop the others;
    // wait() rethrows the first exception once every task of the group has finished.
    class Group
    {
    public:
        explicit Group (WorkerPool& pool);
        ~Group(); // waits, and drops an exception nobody waited for

        void run (std::function<void()> task);
        void wait();
        // Waits for this group, running the other group's queued tasks while none of
        // this group's are left to run.
        void waitHelping (Group& other);

    private:
        friend class WorkerPool;
        WorkerPool& pool;
        int pending = 0; // queued or running; guarded by the pool's lock
        std::exception_ptr error;

        Group (const Group&) = delete;
        Group& operator= (const Group&) = delete;
    };

    // Runs task (i) for every i from 0 to count - 1 and waits for all of them.
    void forEach (int count, const std::function<void (int)>& task);

private:
    struct Item
    {
        Group* group;
        std::function<void()> task;
    };

    void workerLoop();
    // Runs a task taken off the queue, with the lock released meanwhile.
    void execute (Item item, std::unique_lock<std::mutex>& lock);
    void waitFor (Group& group, Group* helping);

    std::mutex lock;
    std::condition_variable workQueued, taskFinished;
    std::deque<Item> queue;
    bool stopping = false;
    std::vector<std::thread> threads;

    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;
};
