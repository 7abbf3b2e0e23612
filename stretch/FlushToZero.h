#pragma once

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

// Treats denormal floats as zero, in and out, until the end of the scope, then
// restores the caller's mode. Quiet input then costs no more than loud: denormal
// operands take a slow microcode path on x86.
class ScopedFlushToZero
{
public:
#if defined(__SSE__) || defined(_M_X64)
    ScopedFlushToZero() : saved (_mm_getcsr()) { _mm_setcsr (saved | flushToZero | denormalsAreZero); }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

private:
    static constexpr unsigned int flushToZero = 0x8000;
    static constexpr unsigned int denormalsAreZero = 0x0040;
    unsigned int saved;
#else
    ScopedFlushToZero() = default;
#endif

public:
    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;
};
