#pragma once

#include "engine/processor/VarnelProcessor.h"

#include <memory>

// Small helpers for tests that drive a whole processor on the test thread.

// Sets a parameter to a plain value the way the editor or a host does, so the
// processor's listener sees the change.
inline void setPlainValue (VarnelProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plainValue (const VarnelProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Stands in for a loaded vocal without reading a file.
inline void giveShortVocal (VarnelProcessor& processor)
{
    processor.vocal = std::make_shared<const juce::AudioBuffer<float>> (1, 4096);
}

inline void clearDirtyFlags (VarnelProcessor& processor)
{
    processor.chopsDirty = false;
    processor.loopDirty = false;
    processor.gateDirty = false;
}

// The number of Banks published while `action` runs. Everything the list alone holds
// is dropped first, so the growth of the keep-alive list counts exactly the new Banks
// as long as no render produces a buffer (no vocal, or no chosen chops).
template <typename Action>
int banksPublishedDuring (VarnelProcessor& processor, Action&& action)
{
    processor.releaseUnused();
    const auto before = processor.keepAlive.size();
    action();
    return (int) processor.keepAlive.size() - (int) before;
}

// Counts the change broadcasts that reach a listener; several broadcasts before a
// dispatch arrive as one.
struct ChangeCounter : public juce::ChangeListener
{
    explicit ChangeCounter (VarnelProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~ChangeCounter() override { processor.removeChangeListener (this); }

    // True when a change was broadcast since the last call.
    bool takeChange()
    {
        processor.dispatchPendingMessages();
        const bool changed = count > 0;
        count = 0;
        return changed;
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    VarnelProcessor& processor;
    int count = 0;
};
