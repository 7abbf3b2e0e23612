/*
 * Resamples mono audio by cubic interpolation between four neighbouring input samples.
 */
#include "engine/render/RenderChain.h"

#include <algorithm>

std::vector<float> resampleCubic (const float* samples, int count, double ratio, int outCount)
{
    std::vector<float> out ((size_t) std::max (outCount, 0), 0.0f);

    for (int i = 0; i < outCount; ++i)
    {
        const double position = (double) i * ratio;
        const auto j = (int) position;
        // Stops where no following sample is left to interpolate towards, which also covers a
        // count of 0 or 1.
        if (j >= count - 1)
            break;

        // Neighbours beyond either end repeat the edge sample.
        const float x0 = samples[std::max (j - 1, 0)];
        const float x1 = samples[j];
        const float x2 = samples[std::min (j + 1, count - 1)];
        const float x3 = samples[std::min (j + 2, count - 1)];
        const auto t = (float) (position - j);

        // Passes through the input: t = 0 gives x1, and the samples 0, 1, 2, 3 give 1.5 at t =
        // 0.5.
        out[(size_t) i] = 0.5f * (2.0f * x1 + (x2 - x0) * t + (2.0f * x0 - 5.0f * x1 + 4.0f * x2 - x3) * t * t
                                  + (3.0f * x1 - x0 - 3.0f * x2 + x3) * t * t * t);
    }

    return out;
}
