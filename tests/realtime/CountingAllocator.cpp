/*
 * Replaces the global allocation functions so that each request passes a counter and a size limit
 * before the C library serves it. The counters move only on threads whose thread-local flag is
 * set, while the limit is one value shared by the whole process. Operator new reaches the heap
 * through a raw function beneath any replaced malloc, so one new counts once. Callers read the
 * totals before and after the code they watch and compare them.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
// Constant-initialised, so malloc can read it at any time without first running an initialiser
// that might itself allocate.
thread_local bool armed = false;
std::atomic<long> allocationCount { 0 };
std::atomic<long> freeCount { 0 };
// SIZE_MAX means no limit: the only request it still refuses is one of SIZE_MAX bytes, which no
// heap could serve.
std::atomic<std::size_t> failingSize { SIZE_MAX };

bool fails (std::size_t size) noexcept
{
    return size >= failingSize.load (std::memory_order_relaxed);
}

void noteAllocation() noexcept
{
    // Relaxed order is enough for plain totals; a reader on another thread must join the counted
    // thread to be sure of its final numbers.
    if (armed)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteFree (void* p) noexcept
{
    if (armed && p != nullptr)
        freeCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace CountingAllocator
{
// Loads the totals one after the other, so they are a matching pair only while no armed thread is
// running.
Counts counts()
{
    return { allocationCount.load(), freeCount.load() };
}

// A plain flag that does not nest: the end of an inner scope disarms the thread even while an
// outer one is open.
ArmedScope::ArmedScope() { armed = true; }
ArmedScope::~ArmedScope() { armed = false; }

LargeAllocationsFail::LargeAllocationsFail (unsigned long bytes) { failingSize = bytes; }
// Goes back to no limit, not to the limit that was set before the scope.
LargeAllocationsFail::~LargeAllocationsFail() { failingSize = SIZE_MAX; }
} // namespace CountingAllocator

#if COUNTING_ALLOCATOR_SEES_MALLOC
// The C allocation functions, forwarded to glibc's own entry points.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return fails (size) ? nullptr : __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    // The factors are passed on separately, so glibc still makes its own overflow check on them.
    return fails (count * size) ? nullptr : __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    // Counts as one allocation and no free, even if the block moves. A refused call leaves the old
    // block valid, as after any failed realloc.
    noteAllocation();
    return fails (size) ? nullptr : __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return fails (size) ? nullptr : __libc_memalign (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return fails (size) ? nullptr : __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    *result = fails (size) ? nullptr : __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void free (void* p) noexcept
{
    noteFree (p);
    __libc_free (p);
}
}

namespace
{
// Calls glibc directly, because std::malloc would enter the replacement above and count each new
// twice.
void* rawAllocate (std::size_t size) { return __libc_malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size) { return __libc_memalign (alignment, size); }
void rawFree (void* p) { __libc_free (p); }
} // namespace
#else
// Only the C++ allocation functions are counted.
namespace
{
void* rawAllocate (std::size_t size) { return std::malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size)
{
    // Rounds the size up to a multiple of the alignment, which std::aligned_alloc may require: 100
    // bytes at 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}
void rawFree (void* p) { std::free (p); }
} // namespace
#endif

namespace
{
void* allocate (std::size_t size)
{
    // Counted before the limit is tested, so a refused request shows in the total too.
    noteAllocation();
    if (fails (size))
        throw std::bad_alloc();
    // new must return a non-null pointer even for zero bytes, whereas malloc (0) may return null
    // and would look like a failure here.
    if (void* p = rawAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (fails (size))
        throw std::bad_alloc();
    if (void* p = rawAllocateAligned (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteFree (p);
    rawFree (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so failure becomes null
    // here.
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
