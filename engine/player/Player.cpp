#include "engine/processor/VarnelProcessor.h"

#include <algorithm>

static_assert (std::atomic<double>::is_always_lock_free, "the host tempo is shared with the audio thread");

namespace
{
constexpr int firstPadNote = 60;
constexpr int padCount = 16;

// MIDI data bytes carry 7 bits; a host that passes a byte with the top bit set (a
// velocity of 0xFF) must not play it at twice full level.
int dataByte (const juce::MidiMessageMetadata& event, int index)
{
    return event.data[index] & 0x7f;
}

// A note-on of velocity above 0, read from the raw bytes: building a juce::MidiMessage
// of a longer event (SysEx) would allocate on the audio thread.
bool isSoundingNoteOn (const juce::MidiMessageMetadata& event)
{
    return event.numBytes == 3 && (event.data[0] & 0xf0) == 0x90 && dataByte (event, 2) > 0;
}
} // namespace

void VarnelProcessor::prepareToPlay (double sampleRate, int)
{
    deviceRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    retriggerFadeSamples = std::max (1, (int) (deviceRate * 0.003));
    previewFadeSamples = std::max (1, (int) (deviceRate * 0.01));

    // Every voice stops and lets go of its buffer. Forgetting the previewed buffer
    // matters: the next block's preview switch then starts the requested preview
    // again instead of seeing the same buffer and doing nothing.
    for (int i = 0; i < padCount; ++i)
        voices[i] = releaseVoices[i] = Voice();
    previewVoice = fadingPreviewVoice = Voice();

    masterSmoother.reset (deviceRate, 0.02);
    masterSmoother.setCurrentAndTargetValue (masterGain.load());
}

void VarnelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm.store (*bpm);

    // One try of the lock; a busy lock plays the previous block's Bank.
    std::shared_ptr<const Bank> bank;
    if (bankLock.tryEnter())
    {
        bank = publishedBank;
        bankLock.exit();
    }
    if (bank != nullptr)
        audioBank = bank;
    else
        bank = audioBank;
    if (bank == nullptr)
        return;

    blockBank = bank.get();
    blockOutput[0] = buffer.getWritePointer (0);
    blockOutput[1] = buffer.getWritePointer (1);
    blockRatio = bank->sampleRate / deviceRate;

    int start1, size1, start2, size2;
    padTriggerFifo.prepareToRead (64, start1, size1, start2, size2);
    for (int i = 0; i < size1; ++i)
        startPadVoice (padTriggers[start1 + i].pad, padTriggers[start1 + i].velocity);
    for (int i = 0; i < size2; ++i)
        startPadVoice (padTriggers[start2 + i].pad, padTriggers[start2 + i].velocity);
    padTriggerFifo.finishedRead (size1 + size2);

    const int mode = isNonRealtime() ? -1 : previewMode.load();
    switchPreview (mode, mode == 0 ? bank->loop : mode == 1 ? bank->gate : SharedBuffer());

    int cursor = 0;
    for (const auto event : midi)
    {
        if (! isSoundingNoteOn (event))
            continue;

        const int t = juce::jlimit (0, n, event.samplePosition);
        renderVoices (cursor, t);
        cursor = t;

        const int pad = dataByte (event, 1) - firstPadNote;
        if (pad >= 0 && pad < padCount)
            startPadVoice (pad, (float) dataByte (event, 2) / 127.0f);
    }
    renderVoices (cursor, n);

    masterSmoother.setTargetValue (masterGain.load());
    if (masterSmoother.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = masterSmoother.getNextValue();
            blockOutput[0][i] *= g;
            blockOutput[1][i] *= g;
        }
    }
    else
    {
        buffer.applyGain (masterSmoother.getTargetValue());
    }

    blockBank = nullptr;
    blockOutput[0] = blockOutput[1] = nullptr;
}

void VarnelProcessor::switchPreview (int mode, const SharedBuffer& source)
{
    if (source == previewVoice.buffer)
        return;

    const bool continuity = previewVoice.active && mode == lastPreviewMode;
    const int savedPosition = continuity ? previewVoice.position : 0;

    if (previewVoice.active)
    {
        fadingPreviewVoice = previewVoice;
        fadingPreviewVoice.startFadeOut (previewFadeSamples);
    }

    previewVoice = Voice();
    previewVoice.buffer = source;
    previewVoice.velocity = 1.0f;
    previewVoice.active = source != nullptr && source->getNumSamples() > 1;

    if (continuity && previewVoice.active)
    {
        // A re-rendered loop or gate goes on where the old one was, fading in while
        // the old one fades out.
        const int length = std::max (1, (int) ((source->getNumSamples() - 1) / blockRatio));
        previewVoice.position = savedPosition % length;
        previewVoice.gain = 0.0f;
        previewVoice.gainStep = 1.0f / (float) previewFadeSamples;
    }

    lastPreviewMode = mode;
}

void VarnelProcessor::startPadVoice (int pad, float velocity)
{
    if (pad < 0 || pad >= padCount)
        return;

    auto& voice = voices[pad];
    if (voice.active)
    {
        releaseVoices[pad] = voice;
        releaseVoices[pad].startFadeOut (retriggerFadeSamples);
    }

    const auto& chop = blockBank->chops[(size_t) pad];
    voice = Voice();
    voice.buffer = chop;
    voice.velocity = velocity;
    voice.active = chop != nullptr && chop->getNumSamples() > 1;
}

void VarnelProcessor::renderVoices (int from, int to)
{
    if (to <= from)
        return;

    for (auto& voice : voices)
        voice.mixInto (blockOutput, from, to, blockRatio, false);
    for (auto& voice : releaseVoices)
        voice.mixInto (blockOutput, from, to, blockRatio, false);

    renderPreview (previewVoice, from, to, true);
    renderPreview (fadingPreviewVoice, from, to, false);
}

void VarnelProcessor::renderPreview (Voice& voice, int from, int to, bool report)
{
    if (! voice.active || voice.buffer == nullptr)
        return;

    const int count = voice.buffer->getNumSamples();
    voice.mixInto (blockOutput, from, to, blockRatio, true);

    if (report)
    {
        previewPos.store (voice.position);
        previewLen.store (std::max (1, (int) (count / blockRatio)));
    }
}

void VarnelProcessor::previewChop (int pad, float velocity)
{
    int start1, size1, start2, size2;
    padTriggerFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return; // full: the start is dropped

    padTriggers[size1 > 0 ? start1 : start2] = { pad, velocity };
    padTriggerFifo.finishedWrite (size1 + size2);
}

void VarnelProcessor::setPreviewMode (int mode)
{
    previewMode.exchange (mode);
}

float VarnelProcessor::previewPosition() const
{
    if (previewMode.load() < 0)
        return 0.0f;

    // Position and length are read separately: across a re-render to a shorter buffer
    // the quotient can briefly pass 1.
    const float fraction = (float) previewPos.load() / (float) std::max (1, previewLen.load());
    return juce::jlimit (0.0f, 1.0f, fraction);
}
