#pragma once

// Counts heap allocations and frees made on threads that armed the counter. The test
// binary replaces the global operator new and delete and, with glibc, malloc and its
// relatives (JUCE's HeapBlock allocates through malloc).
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
} // namespace CountingAllocator
