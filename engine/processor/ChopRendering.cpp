/*
 * Turns the parameters and the analysis result into render settings, and the chop renders into the
 * 16 pads. Key and scale are resolved in makeRenderSettings, so the snapping code receives a plain
 * root and scale.
 */
#include "engine/processor/VarnelProcessor.h"

#include "engine/common/BufferHelpers.h"
#include "engine/processor/ChopRenders.h"
#include "engine/processor/ParamIDs.h"
#include "engine/render/RenderChain.h"

#include <algorithm>
#include <array>

RenderSettings VarnelProcessor::makeRenderSettings() const
{
    RenderSettings settings;
    settings.pitchSemitones = parameterValue (ParamIDs::pitch);
    settings.lengthMs = parameterValue (ParamIDs::length);
    settings.tight = parameterValue (ParamIDs::tight);
    settings.highPassHz = parameterValue (ParamIDs::hpf);
    settings.drive = parameterValue (ParamIDs::drive);
    settings.room = parameterValue (ParamIDs::room);
    settings.reverse = parameterValue (ParamIDs::reverse) > 0.5f;
    settings.keepLength = (int) parameterValue (ParamIDs::pitchMode) == 0;
    settings.scale = (int) parameterValue (ParamIDs::scale);
    settings.attackMs = 2.0f;
    settings.releaseMs = 8.0f;

    const int key = (int) parameterValue (ParamIDs::key);
    // The key choice is 0 for AUTO, 1 for no root, and from 2 up the roots starting at 0; choice 5
    // gives root 3.
    if (key == 0)
    {
        // AUTO: the detected key, and its mode in place of the chosen one.
        settings.keyRoot = analysis.keyRoot;
        // Without a detected root, or with the chromatic scale, the chosen scale stays.
        if (settings.keyRoot >= 0 && settings.scale != chromatic)
        {
            // The detected mode replaces major or minor but keeps the scale's family, five-note or
            // seven-note.
            const bool pentatonic = settings.scale == minorPentatonic || settings.scale == majorPentatonic;
            if (pentatonic)
                settings.scale = analysis.keyIsMinor ? minorPentatonic : majorPentatonic;
            else
                settings.scale = analysis.keyIsMinor ? naturalMinor : major;
        }
    }
    else
    {
        settings.keyRoot = key == 1 ? -1 : key - 2;
    }

    return settings;
}

void VarnelProcessor::rebuildChops()
{
    rebuild (true, false, false);
}

void VarnelProcessor::applyChops (ChopRenders& renders, const RenderSettings& settings)
{
    const int chopCount = (int) std::min (analysis.chops.size(), (size_t) 16);
    // Pads past chopCount stay default here, so the swap below also clears leftovers of a longer
    // chop list.
    std::array<Pad, 16> next;
    for (int i = 0; i < chopCount; ++i)
    {
        auto& pad = next[(size_t) i];
        const auto& chop = analysis.chops[(size_t) i];
        const float m = chop.midiNote;
        pad.chop = chop;
        // The note heard after the snap, as the chop's own note plus the snapped shift; -1 marks a
        // chop without a pitch.
        pad.shownNote = m >= 0.0f ? m + snapToScale (m, settings.pitchSemitones, settings.keyRoot, settings.scale) : -1.0f;
        // No extra shift, so a pattern step that resolves to the same shift can share this buffer.
        pad.buffer = renders.get (i, 0.0f);
        pad.overview = makePeakOverview (*pad.buffer, 48);
        pad.loaded = pad.buffer->getNumSamples() > 0;
    }

    // Swapped in whole, so a failure above leaves every pad as it was.
    std::swap_ranges (next.begin(), next.end(), std::begin (pads));
}

// Renders afresh with the current parameters on every call, bypassing ChopRenders; a bad index or
// missing vocal gives 0 samples.
juce::AudioBuffer<float> VarnelProcessor::renderPadChop (int chopIndex, float semitones)
{
    if (vocal == nullptr || vocal->getNumSamples() == 0 || chopIndex < 0 || chopIndex >= (int) analysis.chops.size())
        return juce::AudioBuffer<float> (2, 0);

    return renderChop (*vocal, vocalRate, analysis.chops[(size_t) chopIndex], makeRenderSettings(), semitones);
}
