#pragma once

#include "engine/common/EngineRecords.h"
#include "engine/common/WorkerPool.h"
#include "engine/render/RenderSettings.h"

#include <deque>
#include <vector>

// The chop renders of one rebuild. The chain is a pure function of the chop, the
// settings and the shift after the scale snap, so every distinct (chop, shift) is
// rendered once and shared by the pad and the loop steps that ask for it.
class ChopRenders
{
public:
    ChopRenders (SharedBuffer vocal, double sampleRate, const std::vector<ChopInfo>& chops, const RenderSettings& settings);

    // Notes a render that will be asked for; may be called while queued renders run.
    void want (int chop, float extraSemitones);

    // Queues every wanted (chop, shift) not queued yet, each as one task of the group;
    // wait for the group before asking for them.
    void renderWanted (WorkerPool::Group& group);

    // The render of a chop with an extra shift: the one made, or one made now when it
    // was not wanted. Two channels of 0 samples for a chop index outside the list. Only
    // once the groups its wanted renders went to have been waited for.
    SharedBuffer get (int chop, float extraSemitones);

    // How many distinct renders were made.
    int renderCount() const;

private:
    struct Entry
    {
        int chop;
        float shift; // after the scale snap
        float extraSemitones;
        SharedBuffer buffer; // written by its render task
        bool queued = false;
    };

    // The entry of a chop index inside the list at an extra shift, added when new.
    Entry& entryFor (int chop, float extraSemitones);
    SharedBuffer render (const Entry& entry) const;

    SharedBuffer vocal;
    double sampleRate;
    const std::vector<ChopInfo>& chops;
    RenderSettings settings;
    std::deque<Entry> entries; // stay where they are as more are added
};
