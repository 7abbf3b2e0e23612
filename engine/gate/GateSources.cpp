/*
 * Makes the sounds a gate can chop: a chop held as a steady tone, a detuned chord, or the vocal
 * from a chosen start. The two vocal renders pitch their material, bring it to the requested
 * length and share finishVocalSource(); the chord is synthesised in stereo and gets its own fades
 * and the same level. Unusable vocal input gives a buffer of zero samples. The last three
 * functions pick a chop, a chord root and major or minor from analysis values and settings.
 */
#include "engine/gate/GateSources.h"

#include "engine/render/PitchShift.h"
#include "engine/render/RenderChain.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::AudioBuffer<float> emptySource() { return juce::AudioBuffer<float> (2, 0); }

// The shared finish of the vocal sources: tone chain, fades, two equal channels, -3 dB.
juce::AudioBuffer<float> finishVocalSource (std::vector<float>& samples, double sampleRate, const RenderSettings& settings,
                                            float fadeInMs)
{
    const int count = (int) samples.size();
    applyToneChain (samples.data(), count, sampleRate, settings);
    applyFades (samples.data(), count, sampleRate, fadeInMs, 20.0f);
    auto buffer = applyRoom (samples, sampleRate, 0.0f);
    normaliseToDecibels (buffer, -3.0f);
    return buffer;
}

// Raised-cosine ramps over each half of the grain.
void windowGrain (std::vector<float>& grain, int half)
{
    // half must not exceed the grain's length, or the index from the end would go below zero.
    const int n = (int) grain.size();
    for (int i = 0; i < half; ++i)
    {
        const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) i / (float) half);
        grain[(size_t) i] *= w;
        grain[(size_t) (n - 1 - i)] *= w;
    }
}

// Copies of the grain every n - half samples, the first starting at its middle.
std::vector<float> overlapAdd (const std::vector<float>& grain, int half, int count)
{
    const int n = (int) grain.size();
    // With half the grain's length as the overlap, each falling ramp meets the next rising one and
    // the two add up to about 1, so the level stays even. The first copy starts half a grain
    // early, so the output begins at full weight and not in a ramp.
    const int hop = n - half;
    std::vector<float> out ((size_t) count, 0.0f);

    for (int offset = -half; offset < count; offset += hop)
    {
        const int from = std::max (0, -offset);
        const int to = std::min (n, count - offset);
        for (int j = from; j < to; ++j)
            out[(size_t) (offset + j)] += grain[(size_t) j];
    }

    return out;
}
} // namespace

juce::AudioBuffer<float> renderVocalHold (const juce::AudioBuffer<float>& vocal, double sampleRate, const ChopInfo& chop,
                                          double seconds, const RenderSettings& settings)
{
    const int count = (int) (sampleRate * seconds);
    // Chops under 50 ms, 2400 samples at 48000 Hz, are too short once the attack is skipped.
    if (chop.end - chop.start < (int) (0.05 * sampleRate) || count < 1 || vocal.getNumChannels() == 0)
        return emptySource();

    const float shift = snapToScale (chop.midiNote, settings.pitchSemitones, settings.keyRoot, settings.scale);
    const double ratio = std::pow (2.0, (double) shift / 12.0);

    // The held segment skips the attack. It is at least 40 ms, so near the vocal's end it
    // is cut at the last sample rather than read past it.
    const int segmentStart = std::max (0, chop.start + (int) (0.03 * sampleRate));
    const int segmentEnd = std::min (std::max (segmentStart + (int) (0.04 * sampleRate), chop.end - (int) (0.01 * sampleRate)),
                                      vocal.getNumSamples());
    // In a long enough vocal at 48000 Hz, a chop from 10000 to 34000 is held from 11440 to 33520,
    // which is 22080 samples.
    const int length = segmentEnd - segmentStart;
    if (length <= 0)
        return emptySource();

    const float* segment = vocal.getReadPointer (0, segmentStart);
    // Resampling changes length along with pitch: 12 semitones up is a ratio of 2, so 22080
    // samples become 11040. The other branch keeps the duration.
    auto grain = settings.keepLength ? pitchShiftKeepLength (segment, length, sampleRate, shift)
                                     : resampleCubic (segment, length, ratio, (int) (length / ratio));

    const int n = (int) grain.size();
    // From 64 samples up, half is n / 2 and at least 32, so the window stays inside the grain and
    // the hop is above zero.
    if (n < 64)
        return emptySource();

    const int half = std::max (32, n / 2);
    windowGrain (grain, half);
    auto held = overlapAdd (grain, half, count);
    return finishVocalSource (held, sampleRate, settings, 5.0f);
}

juce::AudioBuffer<float> renderSynthStab (double sampleRate, double seconds, int rootNote, bool minor, float brightness)
{
    const int count = std::max (0, (int) (sampleRate * seconds));
    juce::AudioBuffer<float> out (2, count);
    out.clear();
    if (count == 0)
        return out;

    // Root, third, fifth and octave: a minor chord on 57 is 57, 60, 64 and 69.
    const int notes[] = { rootNote, rootNote + (minor ? 3 : 4), rootNote + 7, rootNote + 12 };
    static constexpr double detune[] = { -0.09, 0.0, 0.09 };
    // The lower detuned saw leans left and the upper one right by mirrored weights, while the
    // middle one is equal in both.
    const float leftWeights[] = { 0.8f, 0.5f, 1.0f - 0.8f };
    const float rightWeights[] = { 1.0f - 0.8f, 0.5f, 0.8f };

    // Start phases in note order; each saw's increment is constant, so it is computed once.
    juce::Random random (1234);
    // Four notes times three detunings: saw / 3 selects the note and saw % 3 the detuning, in
    // semitones.
    double phase[12], increment[12];
    for (int saw = 0; saw < 12; ++saw)
    {
        const double pitch = (double) notes[saw / 3] + detune[saw % 3];
        // The generator's seed is fixed, so equal arguments give the same start phases and the
        // same chord on each render.
        phase[saw] = random.nextDouble();
        // Cycles per sample, with note 69 at 440 Hz: an undetuned 57 is 220 Hz, about 0.0046 at
        // 48000 Hz.
        increment[saw] = 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0) / sampleRate;
    }

    // One filter per channel, because each carries state from sample to sample. Brightness 0 to 1
    // moves the cutoff from 600 to 6600 Hz.
    Biquad filters[2];
    for (auto& filter : filters)
    {
        filter.reset();
        makeLowPass (filter, sampleRate, 600.0f + 6000.0f * brightness, 0.9f);
    }

    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);

    for (int i = 0; i < count; ++i)
    {
        float leftSum = 0.0f, rightSum = 0.0f;
        for (int saw = 0; saw < 12; ++saw)
        {
            phase[saw] += increment[saw];
            if (phase[saw] >= 1.0)
                phase[saw] -= 1.0;
            const auto value = (float) (2.0 * phase[saw] - 1.0);
            leftSum += leftWeights[saw % 3] * value;
            rightSum += rightWeights[saw % 3] * value;
        }
        // The weights of one channel add up to 6 over the 12 saws, so the filter's input stays
        // within 0.5 either way.
        left[i] = filters[0].process (leftSum / 12.0f);
        right[i] = filters[1].process (rightSum / 12.0f);
    }

    applyFades (left, count, sampleRate, 5.0f, 20.0f);
    applyFades (right, count, sampleRate, 5.0f, 20.0f);
    normaliseToDecibels (out, -3.0f);
    return out;
}

juce::AudioBuffer<float> renderWholeVocal (const juce::AudioBuffer<float>& vocal, double sampleRate, int startSample,
                                           double seconds, const RenderSettings& settings)
{
    const int count = (int) (sampleRate * seconds);
    const int length = vocal.getNumSamples();
    if (count <= 0 || length == 0 || vocal.getNumChannels() == 0)
        return emptySource();

    // Clamped to the last sample, so at least one sample is left to read.
    const int start = juce::jlimit (0, length - 1, startSample);
    auto samples = pitchShiftKeepLength (vocal.getReadPointer (0, start), std::min (length - start, count), sampleRate,
                                         settings.pitchSemitones);
    // Fills up with silence when the vocal ends before the requested time.
    samples.resize ((size_t) count, 0.0f);
    return finishVocalSource (samples, sampleRate, settings, 3.0f);
}

// The list must not be empty, and the returned reference points into it, so it is valid only as
// long as the caller's vector is unchanged.
const ChopInfo& clearestChop (const std::vector<ChopInfo>& chops)
{
    jassert (! chops.empty());
    const ChopInfo* best = &chops.front();
    for (const auto& chop : chops)
        if (chop.pitchClarity > best->pitchClarity) // strict: a tie keeps the earlier chop
            best = &chop;
    return *best;
}

int synthStabRoot (int keyRoot, float chopNote)
{
    // A known key wins over the chop's note, and 57 is used when there is neither. Key roots 0 to
    // 11 land on 48 to 59, already in range.
    int root = 57;
    if (keyRoot >= 0)
        root = keyRoot + 48;
    else if (chopNote >= 0.0f)
        root = juce::roundToInt (chopNote);
    else
        return root;

    // Octave steps keep the note's name while moving it into 45 to 60: 72 becomes 60 and 40
    // becomes 52. The range is wider than an octave, so the second loop cannot undo the first.
    while (root > 60)
        root -= 12;
    while (root < 45)
        root += 12;
    return root;
}

bool synthStabIsMinor (int scale, bool keyIsMinor)
{
    // The minor scales decide by themselves; chromatic implies neither, so the key's mode decides,
    // and other scales count as major.
    return scale == minorPentatonic || scale == naturalMinor || (scale == chromatic && keyIsMinor);
}
