/*
 * Checks that the processor's audio callback touches the heap neither to allocate nor to free. The
 * fixture prepares buffers, events and settings on the unarmed test thread, then runs each block
 * on a new, armed thread and compares the totals around it. Steps build on one another: voices,
 * preview mode and bank left by one block are the starting state of the next. Mismatches gather in
 * a shared list that the test examines once at the end, so one run names each offending step. A
 * separate test first proves that the counter itself works.
 */
#include "CountingAllocator.h"

#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using CountingAllocator::ArmedScope;
using CountingAllocator::Counts;

// Volatile, so the compiler cannot drop a new/delete or malloc/free pair whose result is otherwise
// unused.
void* volatile sink = nullptr;

// Samples lie in [-1, 1), since nextFloat returns values from 0 up to but not including 1.
SharedBuffer makeNoise (int channels, int samples, juce::Random& random)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer->setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

struct TempoHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (126.0);
        info.setIsPlaying (true);
        return info;
    }
};

// Drives one processor through everything the audio thread does, each block on a
// thread of its own whose allocations are counted; the message side runs between
// blocks on the test thread.
class AudioThreadAllocations : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (44100.0, 512); }

    void renderFreshBuffers (double rate)
    {
        // Some chops end inside a block, others outlast several.
        for (int pad = 0; pad < 16; ++pad)
            processor.pads[pad].buffer = makeNoise (pad % 3 == 0 ? 1 : 2, pad % 2 == 0 ? 700 : 6000, random);
        processor.loop.buffer = makeNoise (2, 3000, random);
        processor.gate.buffer = makeNoise (2, 2500, random);
        processor.vocalRate = rate;
        // The buffers above are set on the message side; publishing hands them over for the next
        // block.
        processor.publishBank();
    }

    // Runs one block on a new audio thread and records what it allocated and freed.
    void block (const std::string& step, int samples, std::vector<std::pair<juce::MidiMessage, int>> events = {},
                int channels = 2)
    {
        juce::AudioBuffer<float> output (channels, samples);
        juce::MidiBuffer midi;
        // Reserved, like the output and the events, before the first reading, so the audio thread
        // receives storage that already exists.
        midi.ensureSize (1024);
        for (auto& [message, position] : events)
            midi.addEvent (message, position);

        const auto before = CountingAllocator::counts();
        std::thread audio ([&] {
            // Armed inside the thread, because the flag is thread-local; what std::thread
            // allocates to start up belongs to the unarmed test thread.
            ArmedScope armed;
            processor.processBlock (output, midi);
        });
        // The join also makes the thread's relaxed counts visible to the second reading.
        audio.join();
        const auto after = CountingAllocator::counts();

        if (after.allocations != before.allocations || after.frees != before.frees)
            failures.push_back (step + ": " + std::to_string (after.allocations - before.allocations)
                                + " allocations, " + std::to_string (after.frees - before.frees) + " frees");
    }

    // Notes 60 to 75 on channels 1 to 16, with velocities from 40 to 115. The last event falls at
    // 15 * spacing: a spacing of 31 puts it at 465, inside a block of 512.
    static std::vector<std::pair<juce::MidiMessage, int>> allPads (int spacing)
    {
        std::vector<std::pair<juce::MidiMessage, int>> events;
        for (int pad = 0; pad < 16; ++pad)
            events.emplace_back (juce::MidiMessage::noteOn (1 + pad % 16, 60 + pad, (juce::uint8) (40 + pad * 5)),
                                 pad * spacing);
        return events;
    }

    // A fixed seed gives the same noise on each run.
    juce::Random random { 7 };
    VarnelProcessor processor;
    std::vector<std::string> failures;
};
} // namespace

TEST (CountingAllocatorTest, CountsNewMallocAndSysExOnlyWhenArmed)
{
    const juce::uint8 sysex[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0x00, 0x01, 0xf7 };

    auto count = [&sysex] {
        sink = ::operator new (32);
        ::operator delete (sink);
        sink = std::malloc (32);
        std::free (sink);
        // At 11 bytes the message is longer than a pointer, so JUCE keeps it on the heap; its
        // destructor accounts for the third free.
        const juce::MidiMessage message (sysex, (int) sizeof (sysex));
        sink = (void*) message.getRawData();
    };

    const auto start = CountingAllocator::counts();
    count();
    const auto unarmed = CountingAllocator::counts();
    EXPECT_EQ (unarmed.allocations, start.allocations);

    {
        ArmedScope armed;
        count();
    }
    const auto armedCounts = CountingAllocator::counts();
#if COUNTING_ALLOCATOR_SEES_MALLOC
    EXPECT_EQ (armedCounts.allocations - unarmed.allocations, 3); // new, malloc, the SysEx copy
    EXPECT_EQ (armedCounts.frees - unarmed.frees, 3);
#else
    // Here malloc is not replaced, so only operator new is sure to be seen.
    EXPECT_GE (armedCounts.allocations - unarmed.allocations, 1);
#endif
}

TEST_F (AudioThreadAllocations, ProcessBlockNeitherAllocatesNorFrees)
{
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0xf7 };
    TempoHead tempo;
    processor.setPlayHead (&tempo);

    renderFreshBuffers (44100.0);
    // Mixes in a note-on with velocity 0, which MIDI treats as a note-off, a note outside 60 to
    // 75, and an event at 900, past the end of the block.
    block ("note-ons and other events", 512,
           { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 }, { juce::MidiMessage (sysex, (int) sizeof (sysex)), 5 },
             { juce::MidiMessage::controllerEvent (1, 1, 64), 6 }, { juce::MidiMessage::noteOff (1, 60), 7 },
             { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0), 8 }, { juce::MidiMessage::pitchWheel (1, 9000), 9 },
             { juce::MidiMessage::noteOn (1, 90, (juce::uint8) 90), 10 }, { juce::MidiMessage::noteOn (1, 75, (juce::uint8) 127), 900 } });
    block ("all pads", 512, allPads (31));
    block ("retrigger every pad", 512, allPads (17));

    // 70 = 3 * 18 + 16, so each of the 16 real pads is requested four times, 64 valid requests in
    // all, and 6 are out of range.
    for (int i = 0; i < 70; ++i)
        processor.previewChop (i % 18, 0.8f); // full queue; pads 16 and 17 are out of range
    block ("full pad queue", 512, allPads (3));

    processor.setPreviewMode (0);
    block ("loop preview on", 512, allPads (30));
    // 4096 samples outlast the loop's 3000 and are also eight times the block size given to
    // prepareToPlay.
    block ("loop preview wraps", 4096);
    processor.setPreviewMode (1);
    block ("switch to the gate", 256);
    renderFreshBuffers (48000.0);
    block ("gate re-rendered at another rate", 512, allPads (20));

    processor.masterGain = 0.1f;
    block ("master ramp", 300);
    processor.masterGain = 0.9f;
    block ("master ramp reversed", 700, allPads (40));

    renderFreshBuffers (44100.0); // picked up only once the lock is free again
    // The test thread keeps the lock until the block's thread has been joined, so a callback that
    // waited for it would hang the test here.
    processor.bankLock.enter();
    block ("bank lock busy", 128, allPads (8));
    processor.bankLock.exit();
    for (int i = 0; i < 5; ++i)
    {
        renderFreshBuffers (i % 2 == 0 ? 44100.0 : 22050.0);
        block ("bank swap", 512, allPads (25));
        // Runs on the unarmed test thread between blocks, so whatever it frees is not held against
        // the callback.
        processor.releaseUnused();
    }

    for (auto& pad : processor.pads)
        pad.buffer = nullptr;
    processor.loop.buffer = processor.gate.buffer = nullptr;
    processor.publishBank();
    block ("pads reset while voices play", 512, allPads (10));
    processor.releaseUnused();
    // Longer than the longest chop, 6000 samples, so voices still sounding can reach their end
    // inside this block.
    block ("voices end", 8192);
    processor.releaseUnused();

    renderFreshBuffers (44100.0);
    processor.setPreviewMode (0);
    processor.setNonRealtime (true);
    block ("offline", 512, allPads (30));
    processor.setNonRealtime (false);
    processor.setPreviewMode (-1);
    block ("preview off", 512);
    block ("mono output", 512, allPads (1), 1);
    block ("empty block", 0, allPads (0));

    // tempo is a local of this test, while the processor belongs to the fixture and outlives it,
    // so the pointer must be cleared first.
    processor.setPlayHead (nullptr);
    EXPECT_TRUE (failures.empty()) << ::testing::PrintToString (failures);
}
