#pragma once

#include <cstddef>

// True when the bytes are one complete binary value tree of the given type whose
// every count and length fits inside the data, whose names and string values are
// well-formed UTF-8, and which JUCE's reader reads along the same fields. That reader
// trusts the counts, so unchecked bytes could make it loop for minutes, ask for
// gigabytes or recurse off the stack; and JUCE's strings trust their bytes.
bool isWellFormedValueTree (const void* data, size_t size, const char* expectedType);
