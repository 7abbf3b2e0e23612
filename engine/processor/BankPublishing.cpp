/*
 * Hands finished renders to the audio thread as one Bank, and keeps every published object
 * referenced until nothing else uses it. That way the audio thread's release is not the one that
 * frees memory.
 */
#include "engine/processor/VarnelProcessor.h"

#include <algorithm>

void VarnelProcessor::publishBank()
{
    auto bank = std::make_shared<Bank>();
    for (size_t i = 0; i < 16; ++i)
        bank->chops[i] = pads[i].buffer;
    bank->loop = loop.buffer;
    bank->gate = gate.buffer;
    bank->sampleRate = vocalRate;

    std::shared_ptr<const Bank> published = std::move (bank);
    // Must come before the swap: once published, the Bank can be picked up and dropped by the
    // audio thread.
    keepAliveAdd (published);
    for (const auto& chop : published->chops)
        keepAliveAdd (chop);
    keepAliveAdd (published->loop);
    keepAliveAdd (published->gate);

    // Just the pointer swap is locked, since processBlock tries this lock once per block.
    bankLock.enter();
    std::swap (publishedBank, published);
    bankLock.exit();
    // `published` now holds the previous Bank; keepAlive still owns it, so dropping
    // this reference frees nothing.
}

void VarnelProcessor::keepAliveAdd (std::shared_ptr<const void> object)
{
    if (object == nullptr)
        return;

    const auto same = [&object] (const std::shared_ptr<const void>& entry) { return entry.get() == object.get(); };
    if (std::none_of (keepAlive.begin(), keepAlive.end(), same))
        keepAlive.push_back (std::move (object));
}

void VarnelProcessor::releaseUnused()
{
    // A count of 1 means this list is the last owner.
    const auto unused = [] (const std::shared_ptr<const void>& entry) { return entry.use_count() == 1; };
    keepAlive.erase (std::remove_if (keepAlive.begin(), keepAlive.end(), unused), keepAlive.end());
}
