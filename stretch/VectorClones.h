#pragma once

// Marks a hot loop to be compiled twice on x86-64, for AVX2 and for the baseline, with
// the choice made once at load time. AVX2 alone (no FMA) keeps every result identical
// to the baseline build's. STABWRIGHT_NO_VECTOR_CLONES turns it off for builds whose
// runtime must start before any resolver runs (ThreadSanitizer).
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(STABWRIGHT_NO_VECTOR_CLONES)
    #define STABWRIGHT_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define STABWRIGHT_VECTOR_CLONES
#endif
