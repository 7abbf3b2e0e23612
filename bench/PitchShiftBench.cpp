// Pitch shift at a fixed length: pitchShiftKeepLength against Rubber Band's R2 engine,
// offline (study, then process) and in real-time mode, on the same mono excerpts of a
// sung vocal at 44.1 kHz, in this binary, in interleaved rounds.
//
// Per second of audio is the cost a further second adds: each round times a 1 s and a
// 4 s excerpt, and (4 s - 1 s) / 3 takes every fixed per-call cost out, ours and the
// peer's alike. The 0.3 s chop, the system's real workload, is timed per call, fixed
// costs included. Medians with their range. Rubber Band runs single-threaded, per mode and shift with its
// default options and with the fastest of a few option sets, picked in a trial before
// the timed rounds. Our engine also runs on the vocal at -140 dB, where denormal
// arithmetic would show if it were not flushed.
//
// Usage: bench_PitchShiftBench [vocal.wav]

#include "bench/BenchTiming.h"
#include "engine/render/PitchShift.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr int rounds = 15;
constexpr int chopsPerRound = 4;
const char* const defaultVocal = STABWRIGHT_FIXTURES_DIR "/singing-female.wav";

using Signal = std::vector<float>;
using RB = RubberBand::RubberBandStretcher;
using Shifter = std::function<Signal (const Signal&, float)>;

// The first 4 s of the recording as mono, or a synthetic sung line (a vibrato tone
// with ten partials and breath noise) when it cannot be read.
Signal loadVocal (const char* path)
{
    const auto count = static_cast<std::size_t> (4.0 * rate);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    if (reader != nullptr && reader->sampleRate == rate && reader->lengthInSamples >= static_cast<juce::int64> (count))
    {
        juce::AudioBuffer<float> buffer (1, static_cast<int> (count));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        return Signal (buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
    }

    std::printf ("(%s unreadable or not 44.1 kHz: synthetic sung line)\n", path);
    Signal x (count);
    juce::Random noise (7);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        phase += twoPi * 220.0 * std::pow (2.0, (std::floor (t * 2.0) + 0.3 * std::sin (twoPi * 5.5 * t)) / 12.0) / rate;
        double v = 0.0;
        for (int h = 1; h <= 10; ++h)
            v += std::sin (h * phase) / h;
        x[i] = static_cast<float> (0.25 * v + 0.01 * (noise.nextDouble() - 0.5));
    }
    return x;
}

// Appends what the stretcher has ready to output.
void takeAvailable (RB& stretcher, Signal& output)
{
    while (stretcher.available() > 0)
    {
        const auto start = output.size();
        output.resize (start + static_cast<std::size_t> (stretcher.available()));
        float* out = output.data() + start;
        output.resize (start + stretcher.retrieve (&out, output.size() - start));
    }
}

constexpr std::size_t peerBlock = 4096;

// Offline: the whole input is studied, then processed; the output has the input's
// length, already aligned.
Signal rubberBandOffline (const Signal& input, float semitones, RB::Options options)
{
    RB stretcher (static_cast<std::size_t> (rate), 1, RB::OptionProcessOffline | RB::OptionThreadingNever | RB::OptionEngineFaster | options,
                  1.0, std::pow (2.0, semitones / 12.0));
    stretcher.setExpectedInputDuration (input.size());
    stretcher.setMaxProcessSize (peerBlock);
    for (std::size_t pos = 0; pos < input.size(); pos += peerBlock)
    {
        const float* in = input.data() + pos;
        stretcher.study (&in, std::min (peerBlock, input.size() - pos), pos + peerBlock >= input.size());
    }
    Signal output;
    for (std::size_t pos = 0; pos < input.size(); pos += peerBlock)
    {
        const float* in = input.data() + pos;
        stretcher.process (&in, std::min (peerBlock, input.size() - pos), pos + peerBlock >= input.size());
        takeAvailable (stretcher, output);
    }
    takeAvailable (stretcher, output);
    return output;
}

// Real-time: the preferred start pad of zeros goes in first, then the input, then
// zeros until the start delay plus the input's length has come out; the delay is cut.
Signal rubberBandRealTime (const Signal& input, float semitones, RB::Options options)
{
    RB stretcher (static_cast<std::size_t> (rate), 1, RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionEngineFaster | options,
                  1.0, std::pow (2.0, semitones / 12.0));
    stretcher.setMaxProcessSize (peerBlock);
    const Signal zeros (peerBlock, 0.0f);
    const float* silence = zeros.data();
    for (std::size_t pad = stretcher.getPreferredStartPad(); pad > 0;)
    {
        const auto n = std::min (pad, peerBlock);
        stretcher.process (&silence, n, false);
        pad -= n;
    }
    const auto delay = stretcher.getStartDelay();
    Signal output;
    for (std::size_t pos = 0; output.size() < delay + input.size(); pos += peerBlock)
    {
        const float* in = pos < input.size() ? input.data() + pos : silence;
        stretcher.process (&in, pos < input.size() ? std::min (peerBlock, input.size() - pos) : peerBlock, false);
        takeAvailable (stretcher, output);
    }
    return Signal (output.begin() + static_cast<long> (delay), output.begin() + static_cast<long> (delay + input.size()));
}

struct Peer
{
    const char* name;
    Signal (*run) (const Signal&, float, RB::Options);
    std::vector<std::pair<const char*, RB::Options>> optionSets;
};

// Frequency of the strongest partial near `guess` over the middle half of x: the
// best cell of a fine grid over the Hann-windowed spectrum, refined by a parabola
// through the log power of that cell and its neighbours.
double measureFrequency (const Signal& x, double guess)
{
    const auto from = x.size() / 4, n = x.size() / 2;
    std::vector<double> windowed (n);
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = x[from + i] * (0.5 - 0.5 * std::cos (twoPi * static_cast<double> (i) / static_cast<double> (n - 1)));
    const auto logPower = [&windowed] (double f)
    {
        const auto step = std::polar (1.0, twoPi * f / rate);
        std::complex<double> unit = 1.0, sum;
        for (const auto v : windowed)
        {
            sum += v * unit;
            unit *= step;
        }
        return std::log (std::norm (sum) + 1e-300);
    };
    constexpr int cells = 400;
    const double lo = guess * 0.95, cell = guess * 0.1 / cells;
    std::vector<double> grid (cells + 1);
    int best = 0;
    for (int i = 0; i <= cells; ++i)
        if ((grid[static_cast<std::size_t> (i)] = logPower (lo + cell * i)) > grid[static_cast<std::size_t> (best)])
            best = i;
    if (best == 0 || best == cells)
        return lo + cell * best;
    const auto at = [&grid, best] (int d) { return grid[static_cast<std::size_t> (best + d)]; };
    return lo + cell * (best + 0.5 * (at (-1) - at (1)) / (at (-1) - 2.0 * at (0) + at (1)));
}

// Pitch error in cents of a shifted 1 s, 440 Hz sine: a check that each engine
// shifts what it is timed on; the output must also keep the input's length.
std::string pitchCheck (const Shifter& shift, float semitones)
{
    Signal sine (static_cast<std::size_t> (rate));
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float> (std::sin (twoPi * 440.0 * static_cast<double> (i) / rate));
    const auto shifted = shift (sine, semitones);
    if (shifted.size() != sine.size())
        return "length " + std::to_string (shifted.size());
    const double expected = 440.0 * std::pow (2.0, semitones / 12.0);
    char text[32];
    std::snprintf (text, sizeof text, "%+.2f", 1200.0 * std::log2 (measureFrequency (shifted, expected) / expected));
    return text;
}

struct Timings
{
    std::vector<double> perSecond, chop;
};
} // namespace

// The excerpts every engine is timed on: 4 s and 1 s from the start, and 0.3 s chops
// from four places in the line.
struct Inputs
{
    Signal long4, long1;
    std::vector<Signal> chops;
};

Inputs excerptsOf (const Signal& vocal, float gain)
{
    Inputs in;
    const auto take = [&vocal, gain] (double from, double seconds)
    {
        Signal x (vocal.begin() + static_cast<long> (from * rate), vocal.begin() + static_cast<long> ((from + seconds) * rate));
        for (auto& v : x)
            v *= gain;
        return x;
    };
    in.long4 = take (0.0, 4.0);
    in.long1 = take (0.0, 1.0);
    for (int k = 0; k < chopsPerRound; ++k)
        in.chops.push_back (take (0.4 + 0.85 * k, 0.3));
    return in;
}

int main (int argc, char** argv)
{
    const auto vocal = loadVocal (argc > 1 ? argv[1] : defaultVocal);
    const auto loud = excerptsOf (vocal, 1.0f);
    const auto quiet = excerptsOf (vocal, 1e-7f); // -140 dB, where unflushed denormals would cost

    const std::vector<Peer> peers {
        { "R2 offline", rubberBandOffline,
          { { "default", 0 }, { "WindowShort", RB::OptionWindowShort }, { "PhaseIndependent", RB::OptionPhaseIndependent },
            { "WindowShort|PhaseIndependent", RB::OptionWindowShort | RB::OptionPhaseIndependent } } },
        { "R2 real-time", rubberBandRealTime,
          { { "default", 0 }, { "WindowShort", RB::OptionWindowShort }, { "PhaseIndependent", RB::OptionPhaseIndependent },
            { "PitchHighSpeed", RB::OptionPitchHighSpeed },
            { "WindowShort|PhaseIndependent|PitchHighSpeed", RB::OptionWindowShort | RB::OptionPhaseIndependent | RB::OptionPitchHighSpeed } } },
    };

    std::printf ("Mono pitch shift of a sung vocal at 44.1 kHz, same input, same binary, %d interleaved rounds.\n", rounds);
    std::printf ("Per s of audio: (4 s call - 1 s call) / 3 per round, fixed costs out. Chop: one 0.3 s call, fixed costs in.\n");
    std::printf ("Rubber Band: R2 (OptionEngineFaster), OptionThreadingNever, %zu-sample blocks; per mode its default options and,\n", peerBlock);
    std::printf ("where faster, the fastest listed option set (picked in a trial on the 4 s excerpt).\n");
    std::printf ("Figures: median (range) in ms; \"x\" is the peer's median over ours at full level.\n\n");
    std::printf ("| shift | engine | options | per s of audio | x | 0.3 s chop | x | 440 Hz sine, cents |\n");
    std::printf ("|---|---|---|---|---|---|---|---|\n");

    for (const float semitones : { 7.0f, -12.0f })
    {
        struct Entry
        {
            std::string name, options;
            Shifter shift;
            const Inputs* inputs;
            Timings timings;
        };
        const Shifter ours = [] (const Signal& x, float st) { return pitchShiftKeepLength (x.data(), static_cast<int> (x.size()), rate, st); };
        std::vector<Entry> entries { { "pitchShiftKeepLength", "-", ours, &loud, {} }, { "pitchShiftKeepLength", "input at -140 dB", ours, &quiet, {} } };
        for (const auto& peer : peers)
        {
            // The trial: the option set with the lowest median on the 4 s excerpt.
            const auto shifterFor = [run = peer.run] (RB::Options options)
            { return Shifter ([run, options] (const Signal& x, float st) { return run (x, st, options); }); };
            double fastest = 1e30;
            std::size_t pick = 0;
            for (std::size_t o = 0; o < peer.optionSets.size(); ++o)
            {
                const auto shift = shifterFor (peer.optionSets[o].second);
                std::vector<double> trial;
                for (int r = 0; r < 5; ++r)
                    trial.push_back (millisecondsOf ([&] { shift (loud.long4, semitones); }));
                if (const double median = spreadOf (trial).median; median < fastest)
                {
                    fastest = median;
                    pick = o;
                }
            }
            for (const auto o : { std::size_t { 0 }, pick })
            {
                entries.push_back ({ peer.name, peer.optionSets[o].first, shifterFor (peer.optionSets[o].second), &loud, {} });
                if (pick == 0)
                    break;
            }
        }

        for (auto& entry : entries)
            entry.shift (entry.inputs->long1, semitones); // warm-up: first-touch pages and shared tables
        for (int r = 0; r < rounds; ++r)
            for (auto& [name, options, shift, inputs, timings] : entries)
            {
                const double t4 = millisecondsOf ([&] { shift (inputs->long4, semitones); });
                const double t1 = millisecondsOf ([&] { shift (inputs->long1, semitones); });
                timings.perSecond.push_back ((t4 - t1) / 3.0);
                for (const auto& chop : inputs->chops)
                    timings.chop.push_back (millisecondsOf ([&] { shift (chop, semitones); }));
            }

        const auto oursPerSecond = spreadOf (entries.front().timings.perSecond).median;
        const auto oursChop = spreadOf (entries.front().timings.chop).median;
        for (std::size_t e = 0; e < entries.size(); ++e)
        {
            const auto& [name, options, shift, inputs, timings] = entries[e];
            const auto perSecond = spreadOf (timings.perSecond), chop = spreadOf (timings.chop);
            char perSecondRatio[16] = "-", chopRatio[16] = "-";
            if (e > 1)
            {
                std::snprintf (perSecondRatio, sizeof perSecondRatio, "%.1f", perSecond.median / oursPerSecond);
                std::snprintf (chopRatio, sizeof chopRatio, "%.1f", chop.median / oursChop);
            }
            std::printf ("| %+.0f st | %s | %s | %.2f (%.2f-%.2f) | %s | %.2f (%.2f-%.2f) | %s | %s |\n", static_cast<double> (semitones),
                         name.c_str(), options.c_str(), perSecond.median, perSecond.least, perSecond.most, perSecondRatio, chop.median,
                         chop.least, chop.most, chopRatio, e == 1 ? "-" : pitchCheck (shift, semitones).c_str());
            std::fflush (stdout);
        }
    }
    return 0;
}
