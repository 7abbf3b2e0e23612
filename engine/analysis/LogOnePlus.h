#pragma once

// out[i] = log (1 + in[i]) for non-negative, finite inputs, rounded to float from a
// result good to about 1e-12: the correctly rounded value but for rare halfway cases
// (the C library's log1pf is off by one unit in about 0.4 % of inputs).
void logOnePlus (const float* in, float* out, int count);
