#pragma once

#include <functional>

// Runs task (i) once for every i from 0 to count - 1, spread over the machine's cores,
// and returns when all have finished. Tasks must be independent: each writes only its
// own results, so the outcome is the same as a plain loop.
void parallelFor (int count, const std::function<void (int)>& task);
