// Pitch shift at a fixed length: pitchShiftKeepLength against Rubber Band's R2
// (faster) and R3 (finer) engines, offline, on the same mono input at 44.1 kHz.
// Prints the time per call, the output length and the pitch error on sines.

#include "engine/render/PitchShift.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr double twoPi = 6.283185307179586476925286766559;

using Shifter = std::function<std::vector<float> (const std::vector<float>&, float)>;

std::vector<float> rubberBand (const std::vector<float>& input, float semitones, RubberBand::RubberBandStretcher::Options engine)
{
    using RB = RubberBand::RubberBandStretcher;
    RB stretcher (static_cast<std::size_t> (rate), 1, RB::OptionProcessOffline | RB::OptionThreadingNever | engine, 1.0,
                  std::pow (2.0, semitones / 12.0));
    stretcher.setExpectedInputDuration (input.size());
    constexpr std::size_t block = 4096;
    stretcher.setMaxProcessSize (block);
    for (std::size_t pos = 0; pos < input.size(); pos += block)
    {
        const float* in = input.data() + pos;
        stretcher.study (&in, std::min (block, input.size() - pos), pos + block >= input.size());
    }

    std::vector<float> output, chunk;
    const auto collect = [&]
    {
        while (stretcher.available() > 0)
        {
            chunk.resize (static_cast<std::size_t> (stretcher.available()));
            float* out = chunk.data();
            const auto got = stretcher.retrieve (&out, chunk.size());
            output.insert (output.end(), chunk.begin(), chunk.begin() + static_cast<long> (got));
        }
    };
    for (std::size_t pos = 0; pos < input.size(); pos += block)
    {
        const float* in = input.data() + pos;
        stretcher.process (&in, std::min (block, input.size() - pos), pos + block >= input.size());
        collect();
    }
    collect();
    return output;
}

std::vector<float> sine (double frequency, std::size_t count)
{
    std::vector<float> x (count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = 0.5f * static_cast<float> (std::sin (twoPi * frequency * static_cast<double> (i) / rate));
    return x;
}

// Frequency of the Hann-windowed spectrum's maximum near `guess`, over at most one
// second in the middle of x: a fine grid, then a parabola through the log power
// of the best cell and its neighbours.
double measureFrequency (const std::vector<float>& x, double guess)
{
    const auto n = std::min<std::size_t> (x.size() / 2, 44100);
    const auto from = (x.size() - n) / 2;
    std::vector<double> windowed (n);
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = x[from + i] * (0.5 - 0.5 * std::cos (twoPi * static_cast<double> (i) / static_cast<double> (n - 1)));
    const auto logPower = [&] (double f)
    {
        std::complex<double> sum;
        const auto turn = std::polar (1.0, twoPi * f / rate);
        std::complex<double> phasor = 1.0;
        for (const auto v : windowed)
        {
            sum += v * phasor;
            phasor *= turn;
        }
        return std::log (std::norm (sum) + 1e-300);
    };
    constexpr int cells = 400;
    const double lo = guess * 0.97, cell = guess * 0.06 / cells;
    int best = 0;
    std::vector<double> grid (cells + 1);
    for (int i = 0; i <= cells; ++i)
        if ((grid[static_cast<std::size_t> (i)] = logPower (lo + cell * i)) > grid[static_cast<std::size_t> (best)])
            best = i;
    if (best == 0 || best == cells)
        return lo + cell * best;
    const double a = grid[static_cast<std::size_t> (best - 1)], b = grid[static_cast<std::size_t> (best)], c = grid[static_cast<std::size_t> (best + 1)];
    return lo + cell * (best + 0.5 * (a - c) / (a - 2.0 * b + c));
}

double bestMilliseconds (const std::function<void()>& call, int rounds)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return best;
}
} // namespace

int main()
{
    const std::vector<std::pair<const char*, Shifter>> shifters {
        { "pitchShiftKeepLength", [] (const std::vector<float>& x, float st)
          { return pitchShiftKeepLength (x.data(), static_cast<int> (x.size()), rate, st); } },
        { "Rubber Band R2", [] (const std::vector<float>& x, float st)
          { return rubberBand (x, st, RubberBand::RubberBandStretcher::OptionEngineFaster); } },
        { "Rubber Band R3", [] (const std::vector<float>& x, float st)
          { return rubberBand (x, st, RubberBand::RubberBandStretcher::OptionEngineFiner); } },
    };
    const std::vector<std::pair<const char*, double>> lengths { { "0.3 s chop", 0.3 }, { "1 s", 1.0 }, { "10 s", 10.0 } };
    const double probeFrequencies[] = { 110.0, 220.0, 440.0, 1000.0 };

    std::printf ("Mono pitch shift at 44.1 kHz, offline, one call per input (best time of the rounds).\n");
    std::printf ("Time on a 220 Hz sine; pitch error is the worst over sines at 110, 220, 440 and 1000 Hz of the same length.\n\n");
    std::printf ("| input | shift | engine | ms per call | output samples (input) | worst pitch error, cents |\n");
    std::printf ("|---|---|---|---|---|---|\n");
    for (const auto& [lengthName, seconds] : lengths)
        for (const float semitones : { 7.0f, -12.0f })
            for (const auto& [name, shift] : shifters)
            {
                const auto count = static_cast<std::size_t> (seconds * rate);
                const auto input = sine (220.0, count);
                std::size_t outputLength = 0;
                // Short inputs take a few milliseconds, where a busy machine scatters
                // single runs most: they get more rounds.
                const int rounds = seconds > 5.0 ? 2 : seconds < 0.5 ? 25 : 5;
                const double ms = bestMilliseconds ([&] { outputLength = shift (input, semitones).size(); }, rounds);

                double worst = 0.0;
                for (const double f : probeFrequencies)
                {
                    const auto shifted = shift (sine (f, count), semitones);
                    const double expected = f * std::pow (2.0, semitones / 12.0);
                    const double cents = 1200.0 * std::log2 (measureFrequency (shifted, expected) / expected);
                    worst = std::max (worst, std::abs (cents));
                }
                std::printf ("| %s | %+.0f st | %s | %.2f | %zu (%zu) | %.3f |\n", lengthName, static_cast<double> (semitones), name, ms,
                             outputLength, count, worst);
                std::fflush (stdout);
            }
    return 0;
}
