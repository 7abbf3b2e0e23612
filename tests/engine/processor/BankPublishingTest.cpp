/*
 * Checks how Banks are filled, published and let go, on a single thread and without playing audio.
 * publishBank gathers the current buffers and the vocal rate into a new Bank and puts the Bank and
 * its buffers on the keepAlive list; releaseUnused later takes off what nothing else owns. The
 * tests compare that list as addresses in order and use weak pointers to see when an object is
 * gone.
 */
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The samples are never read; these tests look only at identity and lifetime.
SharedBuffer makeBuffer (int samples)
{
    return std::make_shared<const juce::AudioBuffer<float>> (2, samples);
}

// Returns plain addresses, so the result owns nothing and cannot change what releaseUnused drops.
// Comparing whole vectors also catches duplicates and a changed order.
std::vector<const void*> listedObjects (const VarnelProcessor& processor)
{
    std::vector<const void*> objects;
    for (const auto& entry : processor.keepAlive)
        objects.push_back (entry.get());
    return objects;
}

void expectEmptyBank (const VarnelProcessor::Bank& bank, double sampleRate)
{
    for (const auto& chop : bank.chops)
        EXPECT_EQ (chop, nullptr);
    EXPECT_EQ (bank.loop, nullptr);
    EXPECT_EQ (bank.gate, nullptr);
    EXPECT_DOUBLE_EQ (bank.sampleRate, sampleRate);
}
} // namespace

TEST (BankPublishing, ConstructionPublishesOneEmptyBankThatTheListHolds)
{
    VarnelProcessor processor;

    ASSERT_NE (processor.publishedBank, nullptr);
    expectEmptyBank (*processor.publishedBank, 44100.0);
    EXPECT_EQ (listedObjects (processor), std::vector<const void*> { processor.publishedBank.get() });
    // No block has been processed yet, so the audio side has not taken a Bank.
    EXPECT_EQ (processor.audioBank, nullptr);
}

TEST (BankPublishing, ABankCarriesThePadLoopAndGateBuffersAndTheVocalRate)
{
    VarnelProcessor processor;
    processor.vocalRate = 48000.0;
    // Pads 0 and 15 are the two ends of the range. The pads between them stay null and must add
    // nothing to the list.
    processor.pads[0].buffer = makeBuffer (10);
    processor.pads[15].buffer = makeBuffer (11);
    processor.loop.buffer = makeBuffer (12);
    processor.gate.buffer = makeBuffer (13);
    const auto* first = processor.publishedBank.get();

    processor.publishBank();

    const auto& bank = *processor.publishedBank;
    EXPECT_NE (&bank, first);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (bank.chops[i], processor.pads[i].buffer) << "pad " << i;
    EXPECT_EQ (bank.loop, processor.loop.buffer);
    EXPECT_EQ (bank.gate, processor.gate.buffer);
    EXPECT_DOUBLE_EQ (bank.sampleRate, 48000.0);

    // The Bank and its buffers are listed before the audio thread can see them.
    const std::vector<const void*> listed { first,
                                            &bank,
                                            processor.pads[0].buffer.get(),
                                            processor.pads[15].buffer.get(),
                                            processor.loop.buffer.get(),
                                            processor.gate.buffer.get() };
    // The expected order is the old Bank, the new Bank, pads by index, loop, then gate.
    EXPECT_EQ (listedObjects (processor), listed);
}

TEST (BankPublishing, RepublishingUnchangedBuffersListsOnlyTheNewBank)
{
    VarnelProcessor processor;
    processor.pads[3].buffer = makeBuffer (10);
    processor.loop.buffer = makeBuffer (20);
    processor.publishBank();
    const auto before = listedObjects (processor);

    // The buffers of pad 3 and the loop are already listed from the first call, so the list grows
    // by one entry, the third Bank.
    processor.publishBank();

    auto expected = before;
    expected.push_back (processor.publishedBank.get());
    EXPECT_EQ (listedObjects (processor), expected);
}

TEST (BankPublishing, KeepAliveAddSkipsNullAndObjectsAlreadyListed)
{
    VarnelProcessor processor;
    const auto buffer = makeBuffer (4);
    const auto before = listedObjects (processor);

    processor.keepAliveAdd (nullptr);
    processor.keepAliveAdd (SharedBuffer());
    processor.keepAliveAdd (buffer);
    processor.keepAliveAdd (buffer);
    // Has a different pointer type but the same address, and the address is what decides whether
    // an object is already listed.
    processor.keepAliveAdd (std::shared_ptr<const void> (buffer)); // the same object by another pointer

    auto expected = before;
    expected.push_back (buffer.get());
    EXPECT_EQ (listedObjects (processor), expected);
}

TEST (BankPublishing, ReleaseUnusedDropsWhatOnlyTheListHoldsAndKeepsTheOrder)
{
    VarnelProcessor processor;
    processor.releaseUnused(); // only the published Bank, which stays
    const auto* bank = processor.publishedBank.get();

    auto held1 = makeBuffer (1), held2 = makeBuffer (2), held3 = makeBuffer (3);
    std::weak_ptr<const juce::AudioBuffer<float>> dropped1, dropped2;
    {
        // These two lose their local owners at the end of the scope, which leaves the list as
        // their only holder. They sit between the held buffers, so removing them would reveal any
        // reordering of the rest.
        auto unheld1 = makeBuffer (4), unheld2 = makeBuffer (5);
        dropped1 = unheld1;
        dropped2 = unheld2;
        for (const auto& buffer : { held1, unheld1, held2, unheld2, held3 })
            processor.keepAliveAdd (buffer);
    }

    processor.releaseUnused();

    EXPECT_TRUE (dropped1.expired());
    EXPECT_TRUE (dropped2.expired());
    EXPECT_EQ (listedObjects (processor), (std::vector<const void*> { bank, held1.get(), held2.get(), held3.get() }));
}

TEST (BankPublishing, ReplacedBanksAndTheBuffersOnlyTheyHeldGoWithinTwoPasses)
{
    VarnelProcessor processor;
    std::weak_ptr<const VarnelProcessor::Bank> firstBank = processor.publishedBank;

    processor.pads[0].buffer = makeBuffer (10);
    processor.loop.buffer = makeBuffer (20);
    processor.publishBank();
    std::weak_ptr<const VarnelProcessor::Bank> secondBank = processor.publishedBank;
    std::weak_ptr<const juce::AudioBuffer<float>> oldLoop = processor.loop.buffer;

    // The loop is rendered again; the old one now lives only in the second Bank.
    processor.loop.buffer = makeBuffer (30);
    processor.publishBank();

    // The old loop is owned by the list and by the second Bank. The first pass must drop that
    // Bank, after which the list is the loop's last owner, so the loop is required to be gone only
    // after the second pass.
    processor.releaseUnused();
    EXPECT_TRUE (firstBank.expired());
    EXPECT_TRUE (secondBank.expired());
    processor.releaseUnused();
    EXPECT_TRUE (oldLoop.expired());

    EXPECT_EQ (listedObjects (processor), (std::vector<const void*> { processor.pads[0].buffer.get(),
                                                                      processor.publishedBank.get(),
                                                                      processor.loop.buffer.get() }));
}

TEST (BankPublishing, ABankTheAudioThreadStillPlaysIsKept)
{
    VarnelProcessor processor;
    processor.pads[2].buffer = makeBuffer (10);
    processor.publishBank();
    // Stands in for the audio thread taking the published Bank.
    processor.audioBank = processor.publishedBank;
    std::weak_ptr<const juce::AudioBuffer<float>> chop = processor.pads[2].buffer;

    processor.pads[2].buffer = nullptr;
    processor.publishBank();
    processor.releaseUnused();
    // A second pass is needed for the check to mean something: had the first wrongly dropped the
    // Bank, the chop would go in this one.
    processor.releaseUnused();
    EXPECT_FALSE (chop.expired());

    // Moving to the new Bank leaves the old one to the list, so one pass can free the Bank and the
    // next its chop.
    processor.audioBank = processor.publishedBank;
    processor.releaseUnused();
    processor.releaseUnused();
    EXPECT_TRUE (chop.expired());
}
