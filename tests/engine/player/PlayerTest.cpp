/*
 * Drives the processor's audio callback block by block and checks the exact samples it produces. A
 * test puts buffers on pads, loop and gate, publishes them as a Bank, then sends MIDI, editor
 * starts or a preview mode and calls process. Voices, preview position and gain ramp carry over
 * from one process call to the next, so the order and size of the calls are part of each scenario.
 * Ramps reveal which source sample was read, and constants reveal gains and fades. Internal
 * members are read directly where the output alone cannot show the state.
 */
#include "engine/processor/VarnelProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Small enough that a 4000-sample ramp peaks at 0.4.
constexpr float rampStep = 1.0e-4f;

SharedBuffer makeBuffer (int channels, int samples, const std::function<float (int, int)>& value)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer->setSample (c, i, value (c, i));
    return buffer;
}

// Sample i is (i + 1) × step, negated on the right: every read position is visible.
SharedBuffer ramp (int samples, float step = rampStep, int channels = 2)
{
    // Counting from i + 1 makes the first sample nonzero, so a sound's start can be told from
    // silence.
    return makeBuffer (channels, samples, [step] (int c, int i) { return (c == 0 ? 1.0f : -1.0f) * (float) (i + 1) * step; });
}

SharedBuffer constant (int samples, float value)
{
    return makeBuffer (2, samples, [value] (int, int) { return value; });
}

// The left-channel value of a ramp at index i, used to state which source sample the output should
// contain; the right channel is its negative.
float rampAt (int i, float step = rampStep) { return (float) (i + 1) * step; }

// A message with its sample offset in the block. The offset may lie beyond the block, which one
// test uses on purpose.
struct Event
{
    juce::MidiMessage message;
    int position;
};

Event noteOn (int note, int velocity, int position)
{
    return { juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), position };
}

// Each test gets a fresh processor prepared for 44.1 kHz. Tests that loop over cases call SetUp
// again to reset the playback state between them.
class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (44100.0, 512); }

    // Replaces the whole content, not just the pads named: everything left out becomes empty. The
    // rate is that of the audio, not of the device. The new Bank is heard from the next process
    // call on, if that call can take it up.
    void publish (std::vector<std::pair<int, SharedBuffer>> chops, SharedBuffer loop = {}, SharedBuffer gate = {},
                  double rate = 44100.0)
    {
        // Without this, pads from an earlier publish in the same test would stay loaded.
        for (auto& pad : processor.pads)
            pad.buffer = nullptr;
        for (auto& [pad, buffer] : chops)
            processor.pads[pad].buffer = buffer;
        processor.loop.buffer = std::move (loop);
        processor.gate.buffer = std::move (gate);
        processor.vocalRate = rate;
        // Comes last, since the Bank has to be built from the buffers and rate set above.
        processor.publishBank();
    }

    juce::AudioBuffer<float> process (int samples, std::vector<Event> events = {}, int channels = 2)
    {
        juce::AudioBuffer<float> output (channels, samples);
        // A new AudioBuffer has undefined contents. Clearing it lets the tests read a block the
        // processor returned from early as silence.
        output.clear();
        juce::MidiBuffer midi;
        // Events with the same position keep the order in which they are added.
        for (auto& event : events)
            midi.addEvent (event.message, event.position);
        processor.processBlock (output, midi);
        return output;
    }

    // Several blocks of the given size appended into one channel-0 record.
    std::vector<float> processLeft (int total, int blockSize)
    {
        std::vector<float> left;
        for (int done = 0; done < total; done += blockSize)
        {
            // The final block is shorter when the total is not a multiple of the block size.
            const auto block = process (std::min (blockSize, total - done));
            for (int i = 0; i < block.getNumSamples(); ++i)
                left.push_back (block.getSample (0, i));
        }
        return left;
    }

    VarnelProcessor processor;
};

// Compares with exact zero, so even a tiny fade remainder counts as sound. A buffer without
// samples is silent.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace

// ---- MIDI --------------------------------------------------------------------------

TEST_F (PlayerTest, NotesSixtyToSeventyFiveStartPadsAtTheirVelocity)
{
    std::vector<std::pair<int, SharedBuffer>> chops;
    // Every pad has its own level, from 1/32 to 16/32, so the output shows which one started.
    for (int pad = 0; pad < 16; ++pad)
        chops.emplace_back (pad, constant (1000, (float) (pad + 1) / 32.0f));
    publish (chops);

    // Raw note-on bytes as a host hands them over; data bytes count only their low 7 bits.
    struct Case { int note, velocity, pad, level; };
    // A pad of -1 means that nothing may start. 0xff keeps 127 of its low 7 bits, 0x80 | 61
    // becomes note 61 and so pad 1, and velocity 0x80 becomes 0, which is no start at all.
    for (const auto& c : { Case { 59, 100, -1, 0 }, Case { 60, 127, 0, 127 }, Case { 75, 64, 15, 64 },
                           Case { 76, 100, -1, 0 }, Case { 60, 0, -1, 0 },
                           Case { 60, 0xff, 0, 127 }, Case { 0x80 | 61, 100, 1, 100 }, Case { 60, 0x80, -1, 0 } })
    {
        SetUp(); // stop the previous case's voices
        const auto out = process (256, { { juce::MidiMessage (0x90, c.note, c.velocity), 0 } });
        if (c.pad < 0)
        {
            EXPECT_TRUE (isSilent (out)) << c.note << " / " << c.velocity;
            continue;
        }
        // Velocity scales linearly: pad 15 at velocity 64 gives 0.5 × 64 / 127, about 0.252.
        const float expected = (float) (c.pad + 1) / 32.0f * ((float) c.level / 127.0f);
        for (int channel : { 0, 1 })
            for (int i : { 0, 255 })
                EXPECT_FLOAT_EQ (out.getSample (channel, i), expected) << c.note << " ch " << channel << " at " << i;
    }
}

TEST_F (PlayerTest, OtherEventsNeitherStartNorStopAVoice)
{
    const auto chop = ramp (600);
    publish ({ { 0, chop } });
    process (256, { noteOn (60, 127, 0) });

    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xf7 };
    // Covers note-off, note-ons with velocity 0 on the playing pad and on an empty one, a
    // controller and a sysex message. Any stop or restart would break the ramp compared below.
    const auto out = process (512, { { juce::MidiMessage::noteOff (1, 60), 10 }, noteOn (60, 0, 20),
                                     { juce::MidiMessage::controllerEvent (1, 7, 100), 30 },
                                     { juce::MidiMessage (sysex, (int) sizeof (sysex)), 40 },
                                     noteOn (61, 0, 50) });

    // The held note plays its chop to the end: 599 samples in all, 343 of them here.
    for (int i = 0; i < 512; ++i)
        EXPECT_FLOAT_EQ (out.getSample (0, i), i < 343 ? chop->getSample (0, 256 + i) : 0.0f) << i;
    EXPECT_FALSE (processor.voices[0].active);
}

TEST_F (PlayerTest, NoteOnsSoundFromTheirSamplePosition)
{
    // The three slopes differ, so a sum of voices identifies which of them sound and how far each
    // has read.
    const auto a = ramp (2000), b = ramp (2000, 2 * rampStep), c = ramp (2000, 4 * rampStep);
    publish ({ { 0, a }, { 1, b }, { 2, c } });

    // The note at 900 lies beyond the block: it is clamped to its end and sounds from
    // the next block's first sample.
    const auto out = process (512, { noteOn (60, 127, 100), noteOn (61, 127, 300), noteOn (62, 127, 900) });
    EXPECT_EQ (out.getSample (0, 99), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), rampAt (0));
    EXPECT_FLOAT_EQ (out.getSample (0, 299), rampAt (199));
    EXPECT_FLOAT_EQ (out.getSample (0, 300), rampAt (200) + rampAt (0, 2 * rampStep));
    EXPECT_FLOAT_EQ (out.getSample (1, 300), -(rampAt (200) + rampAt (0, 2 * rampStep)));

    const auto next = process (64);
    // By the second block the first voice has played 512 - 100 = 412 samples and the second 512 -
    // 300 = 212, while the clamped note is at its first.
    EXPECT_FLOAT_EQ (next.getSample (0, 0), rampAt (412) + rampAt (212, 2 * rampStep) + rampAt (0, 4 * rampStep));
}

// ---- Voices ------------------------------------------------------------------------

TEST_F (PlayerTest, RetriggerFadesTheOldSoundOverThreeMilliseconds)
{
    // 3 ms at 44.1 kHz is 132.3 samples, truncated; the fades below rely on 132.
    ASSERT_EQ (processor.retriggerFadeSamples, 132);
    publish ({ { 0, ramp (4000) } });

    // Hits at 0 and 200: the first sound goes on from 200 and falls to silence over 132
    // samples while the second plays from the start. A third hit at 400 cuts the first off.
    const auto out = process (600, { noteOn (60, 127, 0), noteOn (60, 127, 200), noteOn (60, 127, 400) });
    for (int j = 0; j < 200; ++j)
    {
        // The fade has already dropped one step on the first sample and reaches exactly 0 at j =
        // 131.
        const float fade = j < 132 ? 1.0f - (float) (j + 1) / 132.0f : 0.0f;
        EXPECT_NEAR (out.getSample (0, 200 + j), rampAt (j) + rampAt (200 + j) * fade, 1.0e-5f) << j;
        // The same formula holds after the third hit, because the second sound has also played 200
        // samples by then.
        EXPECT_NEAR (out.getSample (0, 400 + j), rampAt (j) + rampAt (200 + j) * fade, 1.0e-5f) << j;
    }
    EXPECT_FLOAT_EQ (out.getSample (0, 200 + 140), rampAt (140)); // the first sound is gone
    EXPECT_FALSE (processor.releaseVoices[0].active);
}

TEST_F (PlayerTest, RetriggerOntoAnEmptyChopOnlyFadesTheOldSound)
{
    publish ({ { 0, constant (4000, 0.5f) } });
    process (100, { noteOn (60, 127, 0) });
    // The old voice goes on reading the buffer it started with, so its tail stays at 0.5 although
    // the pad now holds other audio.
    publish ({ { 0, constant (1, 0.9f) } }); // a 1-sample chop never starts

    const auto out = process (200, { noteOn (60, 127, 0) });
    EXPECT_NEAR (out.getSample (0, 0), 0.5f * (1.0f - 1.0f / 132.0f), 1.0e-6f);
    // Index 130 is the last audible sample of the fade, with a factor of 1/132.
    EXPECT_NEAR (out.getSample (0, 130), 0.5f / 132.0f, 1.0e-6f);
    EXPECT_EQ (out.getSample (0, 132), 0.0f);
    EXPECT_FALSE (processor.voices[0].active);
}

TEST_F (PlayerTest, VoiceEndsAtTheLastSampleOfItsBuffer)
{
    // A chop of N samples sounds N - 1 output samples: its last one is only read as
    // the interpolation partner.
    struct Case { int length, sounding; };
    // A length of 1 has no partner sample to interpolate with, so the voice ends without a sound.
    for (const auto& c : { Case { 1, 0 }, Case { 2, 1 }, Case { 10, 9 } })
    {
        SetUp();
        publish ({ { 3, ramp (c.length, 0.01f) } });
        const auto out = process (32, { noteOn (63, 127, 0) });
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (out.getSample (0, i) != 0.0f, i < c.sounding) << c.length << " at " << i;
        EXPECT_FALSE (processor.voices[3].active) << c.length;
    }
}

TEST_F (PlayerTest, BankAtAnotherRateIsReadAtTheRateRatio)
{
    // A 48 kHz Bank on a 44.1 kHz device: output sample p reads the chop at p × 48000 / 44100.
    const double ratio = 48000.0 / 44100.0;
    publish ({ { 0, ramp (1000, 1.0e-3f) } }, {}, {}, 48000.0);

    const auto out = process (1024, { noteOn (60, 127, 0) });
    // Interpolating along a straight ramp gives the exact value between two samples: p = 100 reads
    // at 108.84 and so expects about 0.1098.
    for (int p : { 1, 100, 517, 917 })
        EXPECT_NEAR (out.getSample (0, p), (float) ((p * ratio + 1.0) * 1.0e-3), 1.0e-5f) << p;

    // 999 / ratio = 917.8: the chop keeps its duration in seconds.
    EXPECT_NE (out.getSample (0, 917), 0.0f);
    // Position 918 × 1.0884 is 999.2, past the last index of 999, while 917 still reads at 998.1.
    EXPECT_EQ (out.getSample (0, 918), 0.0f);
}

TEST_F (PlayerTest, MonoChopPlaysOnBothChannels)
{
    const auto chop = ramp (100, 0.01f, 1);
    publish ({ { 0, chop } });
    const auto out = process (64, { noteOn (60, 127, 0) });
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_FLOAT_EQ (out.getSample (0, i), chop->getSample (0, i)) << i;
        // The right side is not negated here: a one-channel ramp has only the positive channel.
        EXPECT_FLOAT_EQ (out.getSample (1, i), chop->getSample (0, i)) << i;
    }
}

// ---- Editor pad starts ---------------------------------------------------------------

TEST_F (PlayerTest, EditorStartsPlayFromTheBlockStartInOrder)
{
    publish ({ { 0, ramp (1000) } });
    // Only queues the start; the sound begins when the next block empties the queue.
    processor.previewChop (0, 1.0f);
    processor.previewChop (0, 0.5f);

    // Both start at sample 0: the first moves to the release voice at once and fades
    // from its own start under the second.
    const auto out = process (200);
    for (int j = 0; j < 200; ++j)
    {
        const float fade = j < 132 ? 1.0f - (float) (j + 1) / 132.0f : 0.0f;
        // The second start plays at 0.5 from the beginning, with the first fading from 1 over the
        // same source samples.
        EXPECT_NEAR (out.getSample (0, j), rampAt (j) * 0.5f + rampAt (j) * fade, 1.0e-5f) << j;
    }
}

TEST_F (PlayerTest, FullPadQueueDropsTheStart)
{
    publish ({ { 0, ramp (1000) } });

    // The queue holds 63 starts: the 64th is dropped. Pad 99 is ignored on the audio
    // thread, so only the last start (pad 0) can sound.
    struct Case { int starts; bool plays; };
    for (const auto& c : { Case { 63, true }, Case { 64, false } })
    {
        SetUp();
        // Pad 99 takes up room in the queue without making a sound, so only the final start
        // decides the result.
        for (int i = 0; i < c.starts - 1; ++i)
            processor.previewChop (99, 1.0f);
        processor.previewChop (0, 1.0f);

        const auto out = process (64);
        EXPECT_EQ (! isSilent (out), c.plays) << c.starts;
        // Ignored starts are removed as well; otherwise they would fill the queue for good.
        EXPECT_EQ (processor.padTriggerFifo.getNumReady(), 0) << c.starts;
    }
}

// ---- Preview -----------------------------------------------------------------------

TEST_F (PlayerTest, PreviewWrapsAroundItsBuffer)
{
    const auto loop = ramp (100);
    publish ({}, loop);
    // Mode 0 plays the loop, 1 the gate and -1 nothing.
    processor.setPreviewMode (0);

    // k reaches the last sample (99) at p = 99 and wraps: a cycle of 99 output samples.
    const auto out = process (250);
    for (int i = 0; i < 250; ++i)
        EXPECT_FLOAT_EQ (out.getSample (0, i), rampAt (i % 99)) << i;
    // Two full cycles take 198 of the 250 samples, leaving 52.
    EXPECT_EQ (processor.previewPos.load(), 250 - 2 * 99);
    EXPECT_EQ (processor.previewLen.load(), 100);
    // The position is relative to the buffer length of 100, not to the cycle of 99: 52 / 100.
    EXPECT_FLOAT_EQ (processor.previewPosition(), 0.52f);
}

TEST_F (PlayerTest, PreviewSwitchStartsTheNewBufferAtItsBeginningAndFadesTheOld)
{
    const auto gate = ramp (2000);
    publish ({}, constant (1000, 0.5f), gate);

    processor.setPreviewMode (0);
    auto out = process (300);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f); // on: full gain from the start

    processor.setPreviewMode (1);
    out = process (600);
    // 441 samples are 10 ms. The new preview starts at full level with no fade-in, and only the
    // old one is faded.
    for (int j : { 0, 100, 439 })
        EXPECT_NEAR (out.getSample (0, j), rampAt (j) + 0.5f * (1.0f - (float) (j + 1) / 441.0f), 1.0e-5f) << j;
    EXPECT_FLOAT_EQ (out.getSample (0, 500), rampAt (500));
    EXPECT_FALSE (processor.fadingPreviewVoice.active);

    processor.setPreviewMode (-1);
    out = process (600);
    for (int j : { 0, 100, 439 })
        EXPECT_NEAR (out.getSample (0, j), rampAt (600 + j) * (1.0f - (float) (j + 1) / 441.0f), 1.0e-5f) << j;
    for (int j = 441; j < 600; ++j)
        EXPECT_EQ (out.getSample (0, j), 0.0f) << j;
    EXPECT_EQ (processor.previewPosition(), 0.0f);
}

TEST_F (PlayerTest, ReRenderedPreviewContinuesWithACrossFade)
{
    publish ({}, constant (1000, 0.5f));
    processor.setPreviewMode (0);
    // 512 + 188 = 700 samples, split because the processor was prepared for blocks of at most 512.
    process (512);
    process (188);

    // The new loop of 301 samples has a cycle of 300: it picks up at 700 mod 300 = 100,
    // fading in over 441 samples while the old loop fades out.
    publish ({}, ramp (301));
    const auto out = process (512);
    // Offsets stop at 199 because the new loop wraps at 200, where 100 + 200 reaches its cycle of
    // 300.
    for (int j : { 0, 50, 199 })
    {
        const float in = (float) (j + 1) / 441.0f;
        EXPECT_NEAR (out.getSample (0, j), rampAt (100 + j) * in + 0.5f * (1.0f - in), 1.0e-5f) << j;
    }
    // After the cross-fade the new loop plays at full level: 460 + 100 wraps once to 260.
    EXPECT_FLOAT_EQ (out.getSample (0, 460), rampAt (460 + 100 - 300));
    EXPECT_FALSE (processor.fadingPreviewVoice.active);
}

TEST_F (PlayerTest, OfflineRenderingPlaysNoPreviewButPlaysPads)
{
    publish ({ { 0, constant (2000, 0.25f) } }, constant (2000, 0.5f));
    processor.setPreviewMode (0);
    process (100);

    processor.setNonRealtime (true);
    const auto out = process (600, { noteOn (60, 127, 500) });
    // Going offline fades the running preview as switching it off does, instead of cutting it at
    // the block's edge.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f * (1.0f - 1.0f / 441.0f), 1.0e-6f);
    EXPECT_EQ (out.getSample (0, 450), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 500), 0.25f);

    // The pad voice carries on into the next offline block, and the exact 0.25 shows that no
    // preview is mixed in.
    EXPECT_FLOAT_EQ (process (64).getSample (0, 10), 0.25f);
}

TEST_F (PlayerTest, PreviewStartsAgainAfterPrepareToPlay)
{
    publish ({}, ramp (1000));
    processor.setPreviewMode (0);
    process (300);

    // The new preparation drops the playing position of 300, so the preview begins again at its
    // first sample, at full gain.
    processor.prepareToPlay (48000.0, 256);
    const auto out = process (64);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), rampAt (0));
    EXPECT_TRUE (processor.previewVoice.active);
}

TEST_F (PlayerTest, PreviewPositionStaysInTheUnitRange)
{
    struct Case { int mode, pos, len; float expected; };
    // The expected values cover the preview being off, a normal position, one past the end that is
    // limited to 1, and a length of 0, which must not divide by zero.
    for (const auto& c : { Case { -1, 50, 100, 0.0f }, Case { 0, 25, 100, 0.25f }, Case { 1, 150, 100, 1.0f },
                           Case { 0, 7, 0, 1.0f } })
    {
        processor.setPreviewMode (c.mode);
        // Set directly, without processing a block, since a running preview would not produce
        // these combinations.
        processor.previewPos = c.pos;
        processor.previewLen = c.len;
        EXPECT_FLOAT_EQ (processor.previewPosition(), c.expected) << c.mode << " " << c.pos << "/" << c.len;
    }
}

// ---- Master gain -------------------------------------------------------------------

TEST_F (PlayerTest, MasterGainRampsLinearlyOverTwentyMillisecondsAcrossBlocks)
{
    publish ({ { 0, constant (5000, 0.5f) } });
    process (100, { noteOn (60, 127, 0) });

    processor.masterGain = 0.25f;
    // Ten blocks of 100 make the ramp cross block borders; one that restarted with every block
    // would miss these values.
    const auto left = processLeft (1000, 100);
    for (int i = 0; i < 1000; ++i)
    {
        // 20 ms is 882 samples. The gain moves on the first sample already and reaches 0.25
        // exactly at i = 881.
        const float gain = i < 882 ? 1.0f - 0.75f * (float) (i + 1) / 882.0f : 0.25f;
        EXPECT_NEAR (left[(size_t) i], 0.5f * gain, 1.0e-5f) << i;
    }

    // No ramp at the start: prepareToPlay takes the gain as it is.
    processor.masterGain = 0.5f;
    processor.prepareToPlay (44100.0, 512);
    // 0.5 × 0.5 on the very first sample; a ramp from 0.25 would start lower.
    EXPECT_FLOAT_EQ (process (16, { noteOn (60, 127, 0) }).getSample (0, 0), 0.25f);
}

// ---- Bank pick-up and early returns --------------------------------------------------

TEST_F (PlayerTest, BusyBankLockPlaysThePreviousBank)
{
    publish ({ { 0, constant (1000, 0.25f) } });
    process (16);
    // Keeps the Bank the audio side is using now, to compare with after the blocked pick-up.
    const auto previous = processor.audioBank;
    publish ({ { 0, constant (1000, 0.75f) } });

    // Held by the thread that also runs the callback, so a callback that waited would hang here. A
    // re-entrant lock would let the same thread in and defeat the test.
    processor.bankLock.enter();
    const auto out = process (16, { noteOn (60, 127, 0) }); // must not wait for the lock
    processor.bankLock.exit();
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f);
    EXPECT_EQ (processor.audioBank, previous);

    // With the lock free again, the next block takes up the newer Bank.
    process (16);
    EXPECT_EQ (processor.audioBank, processor.publishedBank);
}

TEST_F (PlayerTest, WithoutAnyBankTheBlockIsSilentAndItsMidiIgnored)
{
    publish ({ { 0, constant (1000, 0.5f) } });
    // This reference keeps the Bank alive while the published pointer is null.
    auto bank = processor.publishedBank;
    processor.publishedBank = nullptr;

    processor.previewChop (0, 1.0f);
    EXPECT_TRUE (isSilent (process (64, { noteOn (60, 127, 0) })));
    EXPECT_FALSE (processor.voices[0].active);
    EXPECT_EQ (processor.padTriggerFifo.getNumReady(), 1);

    // The queued editor start waits for the first block that has a Bank.
    processor.publishedBank = bank;
    // Exactly 0.5 also shows that the earlier MIDI note is lost for good: had it been kept too,
    // two starts of the pad would overlap and add up.
    EXPECT_FLOAT_EQ (process (64).getSample (0, 0), 0.5f);
}

TEST_F (PlayerTest, BlocksWithoutTwoChannelsOrSamplesChangeNothing)
{
    publish ({ { 0, constant (1000, 0.5f) } });
    struct Case { int channels, samples; };
    for (const auto& c : { Case { 1, 512 }, Case { 2, 0 } })
    {
        // Must come before the gain is changed, because preparation takes the current master gain
        // without a ramp. Set in this order, the smoother still stands at 1.
        SetUp();
        processor.masterGain = 0.25f;
        processor.previewChop (0, 1.0f);

        EXPECT_TRUE (isSilent (process (c.samples, { noteOn (60, 127, 0) }, c.channels))) << c.channels;
        EXPECT_FALSE (processor.voices[0].active) << c.channels;
        EXPECT_EQ (processor.padTriggerFifo.getNumReady(), 1) << c.channels;
        // A value of 1 means that the skipped block did not even begin to move towards the new
        // gain.
        EXPECT_FLOAT_EQ (processor.masterSmoother.getCurrentValue(), 1.0f) << c.channels;

        // Restored so that the SetUp of the next case starts from a gain of 1 again.
        processor.masterGain = 1.0f;
        process (8); // drains the queue for the next case
    }
}

TEST_F (PlayerTest, HostTempoIsKeptUntilTheHostReportsAnother)
{
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // A negative value stands for a host that reports no tempo, so the info is returned
            // with the field unset.
            if (bpm >= 0.0)
                info.setBpm (bpm);
            return info;
        }
        double bpm = -1.0;
    } host;

    publish ({});
    processor.setPlayHead (&host);
    struct Case { double reported, expected; };
    // The order matters: the second case expects the 128 stored by the first. A reported 0 is a
    // real report and replaces it.
    for (const auto& c : { Case { 128.0, 128.0 }, Case { -1.0, 128.0 }, Case { 0.0, 0.0 } })
    {
        host.bpm = c.reported;
        process (16);
        EXPECT_EQ (processor.hostBpm.load(), c.expected) << c.reported;
    }
    // The play head is a local object that goes away before the processor, so the pointer must not
    // outlive this test.
    processor.setPlayHead (nullptr);
}
