/*
 * Renders each needed combination of chop and shift once and shares the buffer between its users.
 * Callers register combinations with want, queue them with renderWanted, wait for the group, and
 * then collect buffers with get.
 */
#include "engine/processor/ChopRenders.h"

#include "engine/render/RenderChain.h"

#include <algorithm>
#include <utility>

ChopRenders::ChopRenders (SharedBuffer vocalToRender, double rate, const std::vector<ChopInfo>& chopList,
                          const RenderSettings& renderSettings)
    : vocal (std::move (vocalToRender)), sampleRate (rate), chops (chopList), settings (renderSettings)
{
}

// Entries are matched by the shift after the scale snap, so two different extra shifts that snap
// to the same result share one render. The first one's extraSemitones is kept for rendering.
ChopRenders::Entry& ChopRenders::entryFor (int chop, float extraSemitones)
{
    const float shift = snapToScale (chops[(size_t) chop].midiNote, settings.pitchSemitones + extraSemitones,
                                     settings.keyRoot, settings.scale);
    const auto same = [&] (const Entry& entry) { return entry.chop == chop && entry.shift == shift; };
    const auto found = std::find_if (entries.begin(), entries.end(), same);
    if (found != entries.end())
        return *found;
    return entries.emplace_back (Entry { chop, shift, extraSemitones, nullptr, false });
}

void ChopRenders::want (int chop, float extraSemitones)
{
    if (chop >= 0 && chop < (int) chops.size())
        entryFor (chop, extraSemitones);
}

SharedBuffer ChopRenders::render (const Entry& entry) const
{
    // Quiet tails cost no more than loud ones.
    const juce::ScopedNoDenormals noDenormals;
    if (vocal == nullptr)
        return std::make_shared<const juce::AudioBuffer<float>> (2, 0);
    return std::make_shared<const juce::AudioBuffer<float>> (
        renderChop (*vocal, sampleRate, chops[(size_t) entry.chop], settings, entry.extraSemitones));
}

// The exchange marks an entry as it is queued, so a second call adds just the newly wanted ones.
// Tasks refer to this object and its entries, which must outlive the group's work.
void ChopRenders::renderWanted (WorkerPool::Group& group)
{
    for (auto& entry : entries)
        if (! std::exchange (entry.queued, true))
            group.run ([this, &entry] { entry.buffer = render (entry); });
}

// A combination never announced through want is rendered here, on the calling thread.
SharedBuffer ChopRenders::get (int chop, float extraSemitones)
{
    if (chop < 0 || chop >= (int) chops.size())
        return std::make_shared<const juce::AudioBuffer<float>> (2, 0);

    // Its group has been waited for, so a queued entry without a buffer is one whose
    // render threw: it is tried once more here.
    auto& entry = entryFor (chop, extraSemitones);
    // Keeps a later renderWanted from queueing this entry again.
    entry.queued = true;
    if (entry.buffer == nullptr)
        entry.buffer = render (entry);
    return entry.buffer;
}

// Reads the buffers that tasks write, so call it after the group has finished.
int ChopRenders::renderCount() const
{
    return (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.buffer != nullptr; });
}
