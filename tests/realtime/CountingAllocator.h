#pragma once

// Counts heap allocations and frees made on threads that armed the counter. The test
// binary replaces the global operator new and delete and, with glibc, malloc and its
// relatives (JUCE's HeapBlock allocates through malloc), except under a sanitizer,
// which owns malloc itself.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define COUNTING_ALLOCATOR_SEES_MALLOC 1
#else
 #define COUNTING_ALLOCATOR_SEES_MALLOC 0
#endif

namespace CountingAllocator
{
struct Counts
{
    long allocations = 0;
    long frees = 0;
};

Counts counts();

// Arms the counter on the calling thread for the scope's lifetime.
struct ArmedScope
{
    ArmedScope();
    ~ArmedScope();
    ArmedScope (const ArmedScope&) = delete;
    ArmedScope& operator= (const ArmedScope&) = delete;
};

// For the scope's lifetime, every allocation of at least `bytes` fails on every
// thread, as it would when memory runs out: new throws std::bad_alloc, malloc
// returns null.
struct LargeAllocationsFail
{
    explicit LargeAllocationsFail (unsigned long bytes);
    ~LargeAllocationsFail();
    LargeAllocationsFail (const LargeAllocationsFail&) = delete;
    LargeAllocationsFail& operator= (const LargeAllocationsFail&) = delete;
};
} // namespace CountingAllocator
