// FFT speed against FFTW 3 at its fastest interface, on the same input in the same
// binary, single precision:
//  - complex: MixedRadixFft (split arrays, the plan's steps back to back) against
//    FFTW's interleaved complex plan (fftwf_plan_dft_1d, out of place, buffers from
//    fftwf_malloc, FFTW_MEASURE) and against KissFFT, forward and inverse, at the
//    sizes the stretch engine uses (22.05 to 192 kHz; 5120 stands for the radix-5
//    sizes of other rates);
//  - real: HalfBinRealFft (size real samples to size/2 half-bin values) against FFTW
//    r2c of the same size (size/2 + 1 bins), out of place, FFTW_MEASURE; "round trip"
//    is one forward and one inverse (c2r), the STFT engine's work per frame;
//  - analysis: fftRadix2 of 1024 points in place, with the frame copied in before
//    every call as the analysis writes it, against FFTW's interleaved 1024-point plan
//    out of place, which is charged for no copy.
// FFTW is planned three times (wisdom forgotten in between) and its fastest plan is
// kept, so a plan that lost to machine noise does not flatter us. Timing: rounds
// that alternate the contenders, so that both see the same load; the table gives
// the median of the rounds and, in brackets, their 25th to 75th percentile. Pin the
// run to one core (taskset -c N).

#include "engine/analysis/AnalysisFft.h"
#include "stretch/HalfBinRealFft.h"
#include "stretch/MixedRadixFft.h"

#include <fftw3.h>
#include <kiss_fft.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Call = std::function<void()>;

constexpr int rounds = 41;
constexpr int callsPerRound = 40;

double nanosecondsPerCall (const Call& call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < callsPerRound; ++i)
        call();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / callsPerRound;
}

struct Spread
{
    double median, low, high;
};

Spread spreadOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto at = [&] (double q) { return values[static_cast<std::size_t> (q * static_cast<double> (values.size() - 1))]; };
    return { at (0.5), at (0.25), at (0.75) };
}

// Per contender the time per call, and the ratio of the first to the second
// taken round by round.
struct Timings
{
    std::vector<Spread> times;
    Spread ratio;
};

Timings measure (const std::vector<Call>& calls)
{
    std::vector<std::vector<double>> samples (calls.size());
    std::vector<double> ratios;
    for (const auto& call : calls)
        for (int i = 0; i < 3 * callsPerRound; ++i)
            call();
    for (int round = 0; round < rounds; ++round)
    {
        for (std::size_t c = 0; c < calls.size(); ++c)
            samples[c].push_back (nanosecondsPerCall (calls[c]));
        ratios.push_back (samples[0].back() / samples[1].back());
    }
    Timings result;
    for (const auto& s : samples)
        result.times.push_back (spreadOf (s));
    result.ratio = spreadOf (ratios);
    return result;
}

std::string cell (const Spread& s, const char* format)
{
    char text[80];
    std::snprintf (text, sizeof text, format, s.median, s.low, s.high);
    return text;
}

void printRow (const char* transform, std::size_t n, const char* direction, const Timings& t, const char* peer)
{
    std::printf ("| %s | %zu | %s | %s | %s | %s | %s |\n", transform, n, direction,
                 cell (t.times[0], "%.0f (%.0f-%.0f)").c_str(), cell (t.times[1], "%.0f (%.0f-%.0f)").c_str(),
                 cell (t.ratio, "**%.2f** (%.2f-%.2f)").c_str(),
                 t.times.size() > 2 ? cell (t.times[2], "%.0f").c_str() : peer);
}

std::vector<float> randomValues (std::size_t count, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> values (count);
    for (auto& v : values)
        v = dist (rng);
    return values;
}

// FFTW memory, released with the object.
template <typename T>
struct FftwBuffer
{
    explicit FftwBuffer (std::size_t count) : data (static_cast<T*> (fftwf_malloc (sizeof (T) * count))) {}
    ~FftwBuffer() { fftwf_free (data); }
    FftwBuffer (const FftwBuffer&) = delete;
    FftwBuffer& operator= (const FftwBuffer&) = delete;
    T* data;
};

// The fastest of three FFTW_MEASURE plans. Planning overwrites the arrays, so
// `fill` restores the input afterwards.
fftwf_plan fastestPlan (const std::function<fftwf_plan()>& plan, const std::function<void()>& fill)
{
    fftwf_plan best = nullptr;
    double bestTime = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        fftwf_forget_wisdom();
        fftwf_plan candidate = plan();
        fill();
        const auto time = spreadOf ({ nanosecondsPerCall ([&] { fftwf_execute (candidate); }),
                                      nanosecondsPerCall ([&] { fftwf_execute (candidate); }),
                                      nanosecondsPerCall ([&] { fftwf_execute (candidate); }) }).median;
        if (best == nullptr || time < bestTime)
        {
            if (best != nullptr)
                fftwf_destroy_plan (best);
            best = candidate;
            bestTime = time;
        }
        else
            fftwf_destroy_plan (candidate);
    }
    return best;
}

void complexRows (std::size_t n)
{
    const auto re = randomValues (n, 1), im = randomValues (n, 2);
    std::vector<float> outRe (n), outIm (n);
    MixedRadixFft ours;
    ours.setSize (n);

    FftwBuffer<fftwf_complex> in (n), out (n);
    const auto fill = [&]
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            in.data[i][0] = re[i];
            in.data[i][1] = im[i];
        }
    };
    std::vector<kiss_fft_cpx> kissIn (n), kissOut (n);
    for (std::size_t i = 0; i < n; ++i)
        kissIn[i] = { re[i], im[i] };

    for (const bool inverse : { false, true })
    {
        const auto plan = fastestPlan ([&] { return fftwf_plan_dft_1d (static_cast<int> (n), in.data, out.data,
                                                                       inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_MEASURE); },
                                       fill);
        kiss_fft_cfg kiss = kiss_fft_alloc (static_cast<int> (n), inverse ? 1 : 0, nullptr, nullptr);
        const auto timings = measure ({
            [&]
            {
                for (std::size_t s = 0; s < ours.steps(); ++s)
                {
                    if (inverse)
                        ours.inverseStep (ours.step (s), re.data(), im.data(), outRe.data(), outIm.data());
                    else
                        ours.forwardStep (ours.step (s), re.data(), im.data(), outRe.data(), outIm.data());
                }
            },
            [&] { fftwf_execute (plan); },
            [&] { kiss_fft (kiss, kissIn.data(), kissOut.data()); },
        });
        printRow ("complex", n, inverse ? "inverse" : "forward", timings, "");
        fftwf_destroy_plan (plan);
        kiss_fft_free (kiss);
    }
}

void realRows (std::size_t size)
{
    const auto frame = randomValues (size, 3);
    std::vector<std::complex<float>> spectrum (size / 2);
    std::vector<float> back (size);
    HalfBinRealFft ours;
    ours.setSize (size);
    const auto oursForward = [&]
    {
        for (std::size_t s = 0; s < ours.steps(); ++s)
            ours.forwardStep (s, frame.data(), spectrum.data());
    };
    const auto oursInverse = [&]
    {
        for (std::size_t s = 0; s < ours.steps(); ++s)
            ours.inverseStep (s, spectrum.data(), back.data());
    };

    FftwBuffer<float> time (size), timeBack (size);
    FftwBuffer<fftwf_complex> bins (size / 2 + 1);
    const auto fill = [&] { std::copy (frame.begin(), frame.end(), time.data); };
    const auto r2c = fastestPlan ([&] { return fftwf_plan_dft_r2c_1d (static_cast<int> (size), time.data, bins.data, FFTW_MEASURE); }, fill);
    const auto c2r = fastestPlan ([&] { return fftwf_plan_dft_c2r_1d (static_cast<int> (size), bins.data, timeBack.data, FFTW_MEASURE); },
                                  [&] { fill(); fftwf_execute (r2c); });

    printRow ("real", size, "forward", measure ({ oursForward, [&] { fftwf_execute (r2c); } }), "-");
    printRow ("real", size, "round trip", measure ({ [&] { oursForward(); oursInverse(); },
                                                     [&] { fftwf_execute (r2c); fftwf_execute (c2r); } }), "-");
    fftwf_destroy_plan (r2c);
    fftwf_destroy_plan (c2r);
}

void analysisRow()
{
    constexpr std::size_t n = 1024;
    const auto re = randomValues (n, 4), im = randomValues (n, 5);
    std::vector<std::complex<float>> frame (n), data (n);
    for (std::size_t i = 0; i < n; ++i)
        frame[i] = { re[i], im[i] };

    FftwBuffer<fftwf_complex> in (n), out (n);
    const auto fill = [&] { std::memcpy (in.data, frame.data(), sizeof (fftwf_complex) * n); };
    const auto plan = fastestPlan ([&] { return fftwf_plan_dft_1d (static_cast<int> (n), in.data, out.data, FFTW_FORWARD, FFTW_MEASURE); }, fill);
    printRow ("analysis", n, "forward", measure ({ [&] { data = frame; fftRadix2 (data); }, [&] { fftwf_execute (plan); } }), "-");
    fftwf_destroy_plan (plan);
}
} // namespace

int main()
{
    std::printf ("FFT, single precision, ns per transform: median (25th-75th percentile) of %d rounds of %d calls\n", rounds, callsPerRound);
    std::printf ("complex: MixedRadixFft (split) vs FFTW interleaved dft_1d, out of place, aligned, FFTW_MEASURE; KissFFT\n");
    std::printf ("real: HalfBinRealFft vs FFTW r2c (and c2r for the round trip), out of place, aligned, FFTW_MEASURE\n");
    std::printf ("analysis: fftRadix2 in place, frame copy included, vs FFTW interleaved dft_1d out of place, FFTW_MEASURE\n\n");
    std::printf ("| transform | N | direction | ours | FFTW | ours / FFTW | KissFFT |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
    for (const std::size_t n : { 1536u, 2048u, 3072u, 4096u, 5120u, 6144u, 12288u })
        complexRows (n);
    for (const std::size_t size : { 3072u, 4096u, 6144u, 8192u, 10240u, 12288u, 24576u })
        realRows (size);
    analysisRow();
    return 0;
}
