#include "engine/loop/Patterns.h"

#include "engine/render/RenderChain.h"

#include <algorithm>

namespace
{
// One placed hit while a pattern renders.
struct PatternHit
{
    int chop = 0;
    int gridPosition = 0; // output sample of the step's beat
    int start = 0;        // first output sample written
    int end = 0;          // one past the last output sample written
    juce::AudioBuffer<float> audio;
    int skip = 0;         // lead-in samples of audio that would fall before the loop's start
    float gain = 1.0f;
};

// Cut every hit where the next-starting hit of the same chop begins to sound.
void chokeSameChop (std::vector<PatternHit>& hits)
{
    for (auto& p : hits)
        for (const auto& q : hits)
            if (&q != &p && q.chop == p.chop && q.start > p.start)
                p.end = std::min (p.end, q.start);
}

// A 5 ms linear fade over the last played samples of a hit that was cut short. Each
// source channel is faded once, even when it feeds both output channels.
void fadeCutEnd (PatternHit& hit, int length, double sampleRate)
{
    if (hit.skip + length >= hit.audio.getNumSamples())
        return;

    const int fade = std::min ((int) (0.005 * sampleRate), length);
    const int first = hit.skip + length - fade;
    for (int channel = 0; channel < hit.audio.getNumChannels(); ++channel)
    {
        auto* samples = hit.audio.getWritePointer (channel, first);
        float gain = 1.0f;
        for (int k = 0; k < fade; ++k)
        {
            samples[k] *= gain;
            gain -= 1.0f / (float) fade;
        }
    }
}
} // namespace

int patternChopIndex (int chopOffset, int chopCount)
{
    return ((chopOffset % chopCount) + chopCount) % chopCount;
}

juce::AudioBuffer<float> renderPattern (const Pattern& pattern, double bpm, double sampleRate, int chopCount,
                                        const std::function<juce::AudioBuffer<float> (int, float)>& renderChopAt)
{
    const double samplesPerBeat = 60.0 / std::max (bpm, 40.0) * sampleRate;
    const auto total = (int) (pattern.bars * 4 * samplesPerBeat);

    juce::AudioBuffer<float> out (2, std::max (total, 0));
    out.clear();
    if (chopCount < 1 || total < 1)
        return out;

    std::vector<PatternHit> placed;
    placed.reserve (pattern.steps.size());
    for (const auto& step : pattern.steps)
    {
        PatternHit hit;
        hit.chop = patternChopIndex (step.chopOffset, chopCount);
        hit.audio = renderChopAt (hit.chop, step.semitones);
        if (hit.audio.getNumSamples() == 0 || hit.audio.getNumChannels() == 0)
            continue;

        // The first loud sample of the hit lands on the beat.
        hit.gridPosition = (int) (samplesPerBeat * step.beat);
        const int lead = firstLoudSample (hit.audio);
        hit.start = std::max (hit.gridPosition - lead, 0);
        hit.skip = hit.gridPosition < lead ? lead - hit.gridPosition : 0;
        hit.end = hit.gridPosition - lead + hit.audio.getNumSamples();
        if (step.lengthBeats > 0.0)
            hit.end = std::min (hit.end, hit.gridPosition + (int) (step.lengthBeats * samplesPerBeat));
        hit.end = std::min (hit.end, total);
        hit.gain = step.velocity;
        placed.push_back (std::move (hit));
    }

    chokeSameChop (placed);

    for (auto& hit : placed)
    {
        const int length = hit.end - hit.start;
        if (length <= 0)
            continue;

        fadeCutEnd (hit, length, sampleRate);
        for (int channel = 0; channel < 2; ++channel)
        {
            const int source = std::min (channel, hit.audio.getNumChannels() - 1);
            out.addFrom (channel, hit.start, hit.audio, source, hit.skip, length, hit.gain);
        }
    }

    return out;
}
