#include "engine/AnalysisFft.h"

#include <cmath>
#include <utility>

void fftRadix2 (std::vector<std::complex<float>>& data)
{
    const auto n = data.size();
    if (n < 2)
        return;

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    // Real and imaginary parts are worked out by hand: GCC turns a complex<float>
    // multiply into a slow library call.
    auto* a = reinterpret_cast<float*> (data.data());
    std::vector<float> twiddles (n); // interleaved re/im of one stage's twiddles

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto half = len / 2;
        const float theta = -2.0f * 3.14159265358979f / (float) len;
        const float stepRe = std::cos (theta), stepIm = std::sin (theta);

        // The twiddle advances by multiplication, as the same sequence for every block.
        float wRe = 1.0f, wIm = 0.0f;
        for (size_t k = 0; k < half; ++k)
        {
            twiddles[2 * k] = wRe;
            twiddles[2 * k + 1] = wIm;
            const float nextRe = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = nextRe;
        }

        for (size_t start = 0; start < n; start += len)
        {
            auto* lo = a + 2 * start;
            auto* hi = a + 2 * (start + half);

            for (size_t k = 0; k < half; ++k)
            {
                const float tRe = twiddles[2 * k], tIm = twiddles[2 * k + 1];
                const float vRe = hi[2 * k] * tRe - hi[2 * k + 1] * tIm;
                const float vIm = hi[2 * k] * tIm + hi[2 * k + 1] * tRe;
                const float uRe = lo[2 * k], uIm = lo[2 * k + 1];
                lo[2 * k] = uRe + vRe;
                lo[2 * k + 1] = uIm + vIm;
                hi[2 * k] = uRe - vRe;
                hi[2 * k + 1] = uIm - vIm;
            }
        }
    }
}
