// Complex FFT speed: the stretch engine's mixed-radix transform against FFTW 3
// (single precision, split-complex guru interface, the same layout) and KissFFT
// (interleaved), forward and inverse, on the same input.

#include "stretch/MixedRadixFft.h"

#include <fftw3.h>
#include <kiss_fft.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{
// Best time of several rounds, in nanoseconds per call.
double nanosecondsPerCall (const std::function<void()>& call)
{
    for (int i = 0; i < 200; ++i)
        call();
    double best = 1e30;
    for (int round = 0; round < 7; ++round)
    {
        constexpr int calls = 400;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            call();
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count() / calls);
    }
    return best;
}

struct Row
{
    double ours, fftw, kiss;
};

Row measure (std::size_t n, bool inverse)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> inRe (n), inIm (n), outRe (n), outIm (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        inRe[i] = dist (rng);
        inIm[i] = dist (rng);
    }

    MixedRadixFft ours;
    ours.setSize (n);
    const auto runOurs = [&]
    {
        for (std::size_t s = 0; s < ours.steps(); ++s)
        {
            if (inverse)
                ours.inverseStep (ours.step (s), inRe.data(), inIm.data(), outRe.data(), outIm.data());
            else
                ours.forwardStep (ours.step (s), inRe.data(), inIm.data(), outRe.data(), outIm.data());
        }
    };

    // FFTW's split interface computes the inverse when real and imaginary parts swap.
    fftwf_iodim dim { static_cast<int> (n), 1, 1 };
    auto* planInRe = inverse ? inIm.data() : inRe.data();
    auto* planInIm = inverse ? inRe.data() : inIm.data();
    auto* planOutRe = inverse ? outIm.data() : outRe.data();
    auto* planOutIm = inverse ? outRe.data() : outIm.data();
    const auto saved = inRe;
    const auto savedIm = inIm;
    fftwf_plan plan = fftwf_plan_guru_split_dft (1, &dim, 0, nullptr, planInRe, planInIm, planOutRe, planOutIm, FFTW_MEASURE);
    inRe = saved; // planning with FFTW_MEASURE overwrites the arrays
    inIm = savedIm;
    const auto runFftw = [&] { fftwf_execute_split_dft (plan, planInRe, planInIm, planOutRe, planOutIm); };

    std::vector<kiss_fft_cpx> kissIn (n), kissOut (n);
    for (std::size_t i = 0; i < n; ++i)
        kissIn[i] = { inRe[i], inIm[i] };
    kiss_fft_cfg kiss = kiss_fft_alloc (static_cast<int> (n), inverse ? 1 : 0, nullptr, nullptr);
    const auto runKiss = [&] { kiss_fft (kiss, kissIn.data(), kissOut.data()); };

    const Row row { nanosecondsPerCall (runOurs), nanosecondsPerCall (runFftw), nanosecondsPerCall (runKiss) };
    fftwf_destroy_plan (plan);
    kiss_fft_free (kiss);
    return row;
}
} // namespace

int main()
{
    std::printf ("Complex FFT, single precision, ns per transform (best of 7 rounds of 400)\n\n");
    std::printf ("| N | direction | MixedRadixFft | FFTW 3 split | KissFFT | ours / FFTW | ours / KissFFT |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
    for (const std::size_t n : std::initializer_list<std::size_t> { 2048, 3072, 4096, 5120, 6144 })
        for (const bool inverse : { false, true })
        {
            const auto row = measure (n, inverse);
            std::printf ("| %zu | %s | %.0f | %.0f | %.0f | %.2f | %.2f |\n", n, inverse ? "inverse" : "forward", row.ours, row.fftw,
                         row.kiss, row.ours / row.fftw, row.ours / row.kiss);
        }
    return 0;
}
