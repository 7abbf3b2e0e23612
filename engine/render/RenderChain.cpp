/*
 * Renders one chop of the vocal's first channel into a finished stereo pad sound. The pitch shift
 * is settled first, since in varispeed it also decides how much audio there is; the mono samples
 * then pass through reverse, decay, tone and fades before the room makes them stereo. Normalising
 * comes last, so the reverb counts towards the peak.
 */
#include "engine/render/RenderChain.h"

#include "engine/render/PitchShift.h"

#include <algorithm>
#include <cmath>

namespace
{
// Exponential decay from 20 ms on; tight 1 gives a 70 ms time constant, 0 none.
void applyTightness (std::vector<float>& samples, double sampleRate, float tight)
{
    if (tight <= 0.001f)
        return;

    // In samples: tight 0.5 gives 235 ms, about 10363 samples at 44.1 kHz.
    const auto tau = (float) ((400.0 - 330.0 * (double) tight) * 0.001 * sampleRate);
    const float step = -1.0f / tau;
    const auto from = (size_t) (0.02 * sampleRate);

    // The gain starts at exactly 1 for k = 0, so the decay sets in without a step; a sound shorter
    // than 20 ms is left unchanged.
    for (size_t k = 0; from + k < samples.size(); ++k)
        samples[from + k] *= std::exp ((float) k * step);
}
} // namespace

juce::AudioBuffer<float> renderChop (const juce::AudioBuffer<float>& vocal, double sampleRate, const ChopInfo& chop,
                                     const RenderSettings& settings, float extraSemitones)
{
    // Never read outside the vocal, whatever the chop's bounds say.
    const int start = std::max (chop.start, 0);
    const int end = std::min (chop.end, vocal.getNumSamples());
    if (vocal.getNumSamples() == 0 || vocal.getNumChannels() == 0 || end <= start)
        return juce::AudioBuffer<float> (2, 0);

    const float shift = snapToScale (chop.midiNote, settings.pitchSemitones + extraSemitones, settings.keyRoot,
                                     settings.scale);
    const double ratio = std::pow (2.0, (double) shift / 12.0);

    const int len = end - start;
    // Varispeed changes the length with the pitch: 12 semitones up is a ratio of 2 and leaves half
    // the samples.
    const int available = settings.keepLength ? len : (int) (len / ratio);
    int target = std::min ((int) (settings.lengthMs * 0.001 * sampleRate), available);
    // The 30 ms minimum may exceed what is available; the remainder is then silence.
    target = std::max (target, (int) (0.03 * sampleRate));

    const float* source = vocal.getReadPointer (0, start);
    std::vector<float> samples;

    if (settings.keepLength)
    {
        // Shifts up to 50 ms more than is kept, so the kept end is made from audio that continues
        // past it; the resize below cuts the surplus.
        const int n = std::min (target + (int) (0.05 * sampleRate), len);
        samples = pitchShiftKeepLength (source, n, sampleRate, shift);
        samples.resize ((size_t) target, 0.0f);
    }
    else
    {
        samples = resampleCubic (source, len, ratio, target);
    }

    // Reversed before the decay and fades, so those still run forwards in the sound as heard.
    if (settings.reverse)
        std::reverse (samples.begin(), samples.end());

    applyTightness (samples, sampleRate, settings.tight);
    applyToneChain (samples.data(), target, sampleRate, settings);
    applyFades (samples.data(), target, sampleRate, settings.attackMs,
                std::max (30.0f * settings.tight + 4.0f, settings.releaseMs));

    auto buffer = applyRoom (samples, sampleRate, settings.room);
    normaliseToDecibels (buffer, -1.0f);
    return buffer;
}
