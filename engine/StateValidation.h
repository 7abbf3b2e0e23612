#pragma once

#include <cstddef>

// True when the bytes are one complete binary value tree of the given type whose
// every count and length fits inside the data. JUCE's reader trusts those counts, so
// unchecked bytes could make it loop for minutes or ask for gigabytes.
bool isWellFormedValueTree (const void* data, size_t size, const char* expectedType);
