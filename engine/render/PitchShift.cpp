#include "engine/render/PitchShift.h"

#include "stretch/Stretcher.h"

#include <algorithm>
#include <cmath>

std::vector<float> pitchShiftKeepLength (const float* samples, int count, double sampleRate, float semitones)
{
    if (count <= 0)
        return {};
    if (std::abs (semitones) < 0.01f)
        return std::vector<float> (samples, samples + count);

    // Frames of 0.12 s, hops of 0.03 s, one channel, steps run at each block start.
    const auto rate = static_cast<float> (sampleRate);
    const auto frame = static_cast<int> (static_cast<double> (rate) * 0.12);
    const auto hop = static_cast<int> (static_cast<double> (rate) * 0.03);
    SpectralStretcher stretcher;
    stretcher.configure (1, frame, hop, false);

    // Partials up to 8 kHz / sqrt(factor) move by the factor, higher ones by as much
    // as a partial at that limit.
    const auto factor = static_cast<float> (std::pow (2.0, static_cast<double> (semitones / 12.0f)));
    stretcher.setTransposition (factor, 8000.0f / rate);

    // Output sample L + i is input sample i shifted: pad the input with L zeros and
    // keep the output from L on. The padded input lives in a buffer of the thread
    // that only grows, so long renders do not map fresh memory every call.
    const int latency = stretcher.latencySamples();
    const auto total = static_cast<std::size_t> (count + latency);
    thread_local std::vector<float> input;
    input.resize (std::max (input.size(), total));
    std::copy (samples, samples + count, input.begin());
    std::fill (input.begin() + count, input.begin() + static_cast<long> (total), 0.0f);
    std::vector<float> output (total);
    const float* in = input.data();
    float* out = output.data();
    stretcher.process (&in, static_cast<int> (total), &out, static_cast<int> (total));
    output.erase (output.begin(), output.begin() + latency);
    return output;
}
