/*
 * Checks on which thread the Banks and sample buffers shared with the audio thread are destroyed.
 * Tracked objects carry a deleter that notes the destroying thread in a DeletionLog, and the tests
 * compare those ids with the test's own thread, which plays the message thread. One test replaces
 * and publishes buffers while processBlock runs in a loop; the other follows a single buffer from
 * pad to voice to release. The log must be declared before the processor, because deleters still
 * write to it while the processor is destroyed.
 */
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Bank = VarnelProcessor::Bank;

// Records the thread on which each tracked object is destroyed.
struct DeletionLog
{
    void record()
    {
        const std::lock_guard<std::mutex> guard (lock);
        threads.push_back (std::this_thread::get_id());
    }

    std::vector<std::thread::id> snapshot()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return threads;
    }

    std::atomic<int> created { 0 };
    std::mutex lock;
    std::vector<std::thread::id> threads;
};

// Takes ownership of the raw object. The lock in record() is released before the delete, which
// matters because deleting a Bank can destroy its last reference to a tracked buffer, whose
// deleter then takes the same non-recursive mutex.
template <typename Object>
std::shared_ptr<const Object> tracked (Object* object, DeletionLog& log)
{
    ++log.created;
    return std::shared_ptr<const Object> (object, [&log] (const Object* p) {
        log.record();
        delete p;
    });
}

SharedBuffer trackedBuffer (int samples, DeletionLog& log)
{
    // JUCE leaves the samples of a new buffer undefined, hence the constant fill.
    auto* buffer = new juce::AudioBuffer<float> (2, samples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer->getWritePointer (c), 0.25f, samples);
    return tracked (buffer, log);
}

// What publishBank does, with a Bank whose destruction is recorded.
void publishTrackedBank (VarnelProcessor& processor, DeletionLog& log)
{
    auto* bank = new Bank();
    for (size_t i = 0; i < 16; ++i)
        bank->chops[i] = processor.pads[i].buffer;
    bank->loop = processor.loop.buffer;
    bank->gate = processor.gate.buffer;
    bank->sampleRate = processor.vocalRate;

    auto published = tracked (bank, log);
    // Everything is listed before the swap, so the list already owns it when the audio thread can
    // first take a reference.
    processor.keepAliveAdd (published);
    for (const auto& chop : published->chops)
        processor.keepAliveAdd (chop);
    processor.keepAliveAdd (published->loop);
    processor.keepAliveAdd (published->gate);

    processor.bankLock.enter();
    // After the swap the local pointer holds the replaced Bank, so that reference is dropped on
    // return, outside the lock.
    std::swap (processor.publishedBank, published);
    processor.bankLock.exit();
}

juce::MidiBuffer notesAt (std::initializer_list<std::pair<int, int>> notesAndPositions)
{
    juce::MidiBuffer midi;
    for (auto [note, position] : notesAndPositions)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), position);
    return midi;
}

void processOnAudioThread (VarnelProcessor& processor, int samples, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> output (2, samples);
    std::thread audio ([&] { processor.processBlock (output, midi); });
    audio.join();
}
} // namespace

TEST (BankLifetime, NothingABankHoldsIsFreedOnTheAudioThread)
{
    DeletionLog log;
    const auto messageThread = std::this_thread::get_id();
    std::atomic<int> blocks { 0 };

    {
        // Lives in an inner scope so that its destruction also reaches the log before the final
        // counts.
        VarnelProcessor processor;
        processor.prepareToPlay (44100.0, 256);

        std::vector<juce::MidiBuffer> midi { notesAt ({ { 60, 0 }, { 61, 10 } }), notesAt ({ { 60, 5 }, { 75, 100 } }),
                                             notesAt ({}), notesAt ({ { 62, 0 }, { 63, 0 }, { 64, 200 } }) };
        std::atomic<bool> stop { false };
        std::thread audio ([&] {
            juce::AudioBuffer<float> output (2, 256);
            for (size_t i = 0; ! stop.load(); ++i)
            {
                processor.processBlock (output, midi[i % midi.size()]);
                ++blocks;
            }
        });

        juce::Random random (3);
        for (int round = 0; round < 400; ++round)
        {
            // Fresh short buffers, so voices keep ending and letting go of them.
            for (int pad = 0; pad < 5; ++pad)
                processor.pads[pad].buffer = random.nextBool() ? trackedBuffer (200 + random.nextInt (2000), log) : nullptr;
            // Clears even the buffers made a moment ago. Those were never published, so they die
            // here at once and still count as created.
            if (round % 7 == 0)
                for (auto& pad : processor.pads)
                    pad.buffer = nullptr;
            processor.loop.buffer = trackedBuffer (300 + random.nextInt (500), log);
            processor.gate.buffer = round % 3 == 0 ? nullptr : trackedBuffer (400, log);

            // Alternates the real publishBank, whose Banks are not recorded, with the tracked copy
            // of it.
            if (round % 2 == 0)
                processor.publishBank();
            else
                publishTrackedBank (processor, log);

            processor.setPreviewMode (round % 5 - 2);
            processor.previewChop (round % 5, 1.0f);
            processor.releaseUnused();
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        stop = true;
        audio.join();

        // Taken while the processor still exists, so it holds only what was released during the
        // rounds. The minimum of 200 keeps the thread check from passing on an almost empty log.
        const auto freedWhilePlaying = log.snapshot();
        EXPECT_GT (freedWhilePlaying.size(), 200u);
        for (auto thread : freedWhilePlaying)
            ASSERT_EQ (thread, messageThread);
    }

    EXPECT_GT (blocks.load(), 100);
    const auto all = log.snapshot();
    EXPECT_EQ ((int) all.size(), log.created.load()); // everything went with the processor
    for (auto thread : all)
        ASSERT_EQ (thread, messageThread);
}

TEST (BankLifetime, BufferOnAVoiceOutlivesItsBankAndIsFreedAfterTheVoiceLetsGo)
{
    DeletionLog log;
    VarnelProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    processor.pads[0].buffer = trackedBuffer (3000, log);
    publishTrackedBank (processor, log);
    // Weak pointers watch both objects without becoming owners, which would keep releaseUnused
    // from freeing them.
    const std::weak_ptr<const Bank> firstBank = processor.publishedBank;
    const std::weak_ptr<const juce::AudioBuffer<float>> chop = processor.pads[0].buffer;
    processOnAudioThread (processor, 512, notesAt ({ { 60, 0 } }));

    processor.pads[0].buffer = nullptr;
    processor.publishBank();
    // This block lets the audio side move on to the new Bank; until then it still holds the first
    // one.
    processOnAudioThread (processor, 512);
    processor.releaseUnused();
    EXPECT_TRUE (firstBank.expired());
    EXPECT_FALSE (chop.expired()); // the voice still plays it
    ASSERT_TRUE (processor.voices[0].active);

    // Two blocks have played 1024 of the 3000 samples; four more make 3072, so the voice ends in
    // the last one.
    for (int i = 0; i < 4; ++i)
        processOnAudioThread (processor, 512);
    ASSERT_FALSE (processor.voices[0].active);
    EXPECT_FALSE (chop.expired()); // let go on the audio thread, but not freed there

    processor.releaseUnused();
    EXPECT_TRUE (chop.expired());
    const auto threads = log.snapshot();
    // One record is the tracked Bank, the other its buffer.
    ASSERT_EQ (threads.size(), 2u);
    for (auto thread : threads)
        EXPECT_EQ (thread, std::this_thread::get_id());
}
