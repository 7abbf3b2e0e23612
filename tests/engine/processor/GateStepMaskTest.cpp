#include "engine/processor/GateStepMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

TEST (GateStepMask, ASnapshotIsOneStoredMaskNeverAMixOfTwo)
{
    // A restore on a host thread flips every step while the message thread reads them
    // all: each read must see all steps of one mask.
    GateStepMask steps;
    std::atomic<bool> stop { false };
    std::atomic<int> flips { 0 };
    std::thread writer ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            steps.setMask ((i & 1) != 0 ? 0xffff : 0);
            flips.store (i);
        }
    });
    while (flips.load() < 1000)
        std::this_thread::yield();

    int mixed = 0;
    for (int i = 0; i < 1000000; ++i)
    {
        const auto snapshot = steps.toArray();
        const auto on = std::count (snapshot.begin(), snapshot.end(), true);
        mixed += on != 0 && on != 16 ? 1 : 0;
    }
    stop = true;
    writer.join();

    EXPECT_EQ (mixed, 0);
}
