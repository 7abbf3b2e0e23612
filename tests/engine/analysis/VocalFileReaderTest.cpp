/*
 * Writes audio files, some sound and some forged or damaged, into a scratch folder and checks what
 * readVocalFile makes of them. A readable file gives a mono buffer with its sample rate; a refused
 * one gives a null buffer, so tests check the pointer before they look at samples. Lengths and
 * levels are compared with the audio that was written, exactly where the format allows it and
 * within a tolerance for the others.
 */
#include "engine/analysis/VocalFileReader.h"

#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/ResourceLimits.h"
#include "tests/engine/SyntheticVocal.h"

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// GoogleTest builds a new fixture for each test, so no test finds files that another one left in
// the folder.
struct VocalFileReader : ::testing::Test
{
    VocalFile read (const char* name) { return readVocalFile (scratch.file (name)); }

    ScratchFolder scratch;
};

// Values run from -0.25 to 0.249 and repeat every 500 samples. The step depends on the channel, so
// channels can be told apart: sample 200 is 100 steps up in channel 0 (-0.15) and 300 steps up in
// channel 1 (0.05).
juce::AudioBuffer<float> ramp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.001f * (float) ((i * (c + 3)) % 500) - 0.25f);
    return buffer;
}

// A single syllable that starts at 0 and fills the whole buffer, so its level can be measured
// anywhere but at the edges.
juce::AudioBuffer<float> tone (double seconds, double sampleRate, int channels = 1)
{
    return renderSyllables ({ { 0.0, seconds, 440.0, 0.5f } }, sampleRate, seconds, channels);
}

// A RIFF or IFF chunk header whose size claims far more than follows it.
juce::MemoryBlock chunkClaiming (const char* id, juce::uint32 claimedSize, bool bigEndian)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    // IFF files store sizes big-endian and RIFF files little-endian. The cast keeps all 32 bits,
    // so a claim above the int range is written as given.
    if (bigEndian)
        out.writeIntBigEndian ((int) claimedSize);
    else
        out.writeInt ((int) claimedSize);
    // Some bytes do follow, so the chunk is not simply empty, but they are far fewer than the
    // header claims.
    for (int i = 0; i < 64; ++i)
        out.writeByte (0x7f);
    return out.getMemoryBlock();
}
} // namespace

TEST_F (VocalFileReader, ShortestFileIs2048Samples)
{
    writeAudioFile (scratch.file ("short.wav"), ramp (1, 2047), 44100.0);
    writeAudioFile (scratch.file ("enough.wav"), ramp (1, 2048), 44100.0);

    // 2047 samples are refused and 2048 accepted, which pins the limit from both sides.
    EXPECT_EQ (read ("short.wav").mono, nullptr);
    const auto enough = read ("enough.wav");
    ASSERT_NE (enough.mono, nullptr);
    EXPECT_EQ (enough.mono->getNumSamples(), 2048);
    EXPECT_EQ (enough.mono->getNumChannels(), 1);
    EXPECT_EQ (enough.sampleRate, 44100.0);
}

TEST_F (VocalFileReader, ReadsAtMostTheFirst600Seconds)
{
    // At 8000 Hz, the lowest rate the reader accepts, eleven minutes of audio stay small.
    juce::AudioBuffer<float> buffer (1, 8000 * 601);
    buffer.clear();
    // The last sample to be kept, at index 4799999, and the first to be left out have different
    // values, so a limit off by one shows in the final sample as well as in the length.
    buffer.setSample (0, 8000 * 600 - 1, 0.5f);
    buffer.setSample (0, 8000 * 600, 0.75f);
    writeAudioFile (scratch.file ("long.wav"), buffer, 8000.0);

    const auto vocal = read ("long.wav");
    ASSERT_NE (vocal.mono, nullptr);
    ASSERT_EQ (vocal.mono->getNumSamples(), 4800000);
    EXPECT_NEAR (vocal.mono->getSample (0, 4799999), 0.5f, 1e-4f);
}

TEST_F (VocalFileReader, MixesChannelsToTheirMean)
{
    // Stereo with R = -L cancels exactly.
    auto stereo = ramp (2, 5000);
    // The two ramp channels differ, so channel 0 is copied before it is inverted.
    stereo.copyFrom (1, 0, stereo, 0, 0, 5000);
    stereo.applyGain (1, 0, 5000, -1.0f);
    // 32 bits keep R the exact negative of L, which lets the mix be compared with 0 without a
    // tolerance.
    writeAudioFile (scratch.file ("inverted.wav"), stereo, 44100.0, 32);
    const auto cancelled = read ("inverted.wav");
    ASSERT_NE (cancelled.mono, nullptr);
    EXPECT_EQ (cancelled.mono->getMagnitude (0, 0, 5000), 0.0f);

    // Three channels, longer than one decoded chunk.
    const auto three = ramp (3, 400000);
    writeAudioFile (scratch.file ("three.wav"), three, 48000.0, 24);
    const auto mixed = read ("three.wav");
    ASSERT_NE (mixed.mono, nullptr);
    ASSERT_EQ (mixed.mono->getNumSamples(), 400000);
    // 997 shares no factor with the ramp's period of 500, so the samples picked fall on different
    // points of the ramp.
    for (int i = 0; i < 400000; i += 997)
    {
        // Sample 200 holds -0.15, 0.05 and -0.25, so the mix there should be about -0.117.
        const float mean = (three.getSample (0, i) + three.getSample (1, i) + three.getSample (2, i)) / 3.0f;
        ASSERT_NEAR (mixed.mono->getSample (0, i), mean, 1e-5f) << i;
    }
}

TEST_F (VocalFileReader, NonFiniteSamplesBecomeZero)
{
    auto buffer = ramp (1, 4096);
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 30, -std::numeric_limits<float>::infinity());
    // A 32-bit WAV stores floats, so the NaN and the infinities reach the reader; an integer
    // format could not hold them.
    writeAudioFile (scratch.file ("nan.wav"), buffer, 44100.0, 32);

    const auto vocal = read ("nan.wav");
    ASSERT_NE (vocal.mono, nullptr);
    for (const int i : { 10, 20, 30 })
        EXPECT_EQ (vocal.mono->getSample (0, i), 0.0f) << i;
    // The neighbour has to come through bit for bit: only the bad samples are replaced.
    EXPECT_EQ (vocal.mono->getSample (0, 11), buffer.getSample (0, 11));
}

TEST_F (VocalFileReader, OpensEveryFormatItDecodesToTheirTrueLength)
{
    struct Case
    {
        const char* name;
        double seconds, rate;
        int channels, format; // 0: written by JUCE's writer for the extension
    };
    // The MP3s are LAME's, as producers' tools write them; the decoder's own delay is
    // trimmed by the gapless information LAME stores.
    const Case cases[] = {
        { "take.wav", 1.0, 44100.0, 2, 0 },
        { "take.aiff", 1.0, 44100.0, 2, 0 },
        { "take.flac", 1.0, 44100.0, 2, 0 },
        { "take.ogg", 1.0, 44100.0, 2, 0 },
        { "take.caf", 1.0, 48000.0, 2, SF_FORMAT_CAF | SF_FORMAT_PCM_24 },
        { "short.mp3", 6.2, 22050.0, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        { "verse.mp3", 20.0, 44100.0, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        { "song.mp3", 60.0, 44100.0, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        { "stereo.mp3", 3.0, 48000.0, 2, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
    };

    for (const auto& c : cases)
    {
        const auto audio = tone (c.seconds, c.rate, c.channels);
        // JUCE's writers cover the first four files; CAF and MP3 are written through libsndfile,
        // which takes an integer rate.
        if (c.format == 0)
            writeAudioFile (scratch.file (c.name), audio, c.rate);
        else
            writeSoundFile (scratch.file (c.name), audio, (int) c.rate, c.format);

        const auto vocal = read (c.name);
        ASSERT_NE (vocal.mono, nullptr) << c.name;
        const int samples = audio.getNumSamples();
        EXPECT_EQ (vocal.sampleRate, c.rate) << c.name;
        // The tolerance is as long as one MPEG-1 Layer III frame, 26 ms at 44.1 kHz.
        EXPECT_NEAR (vocal.mono->getNumSamples(), samples, 1152) << c.name;
        // Measured from 10% to 60% of the file, away from codec effects at the edges. A sine of
        // amplitude 0.5 has an RMS of about 0.354.
        EXPECT_NEAR (vocal.mono->getRMSLevel (0, samples / 10, samples / 2), 0.5f / std::sqrt (2.0f), 0.03f) << c.name;
    }
}

TEST_F (VocalFileReader, RatesAVocalCannotHaveAreRefused)
{
    // Both ends of the accepted range, 8000 and 384000, are tested together with the nearest rate
    // outside.
    const struct
    {
        juce::uint32 rate;
        bool loads;
    } cases[] = { { 1, false }, { 7999, false }, { 8000, true }, { 384000, true },
                  { 384001, false }, { 4000000, false }, { 2000000000, false } };

    for (const auto& c : cases)
    {
        // One 16-bit channel of 4096 samples, with an honest data size and well over the 2048
        // minimum, so the rate alone decides.
        writeRawWav (scratch.file ("rate.wav"), 1, c.rate, 2 * 4096, 2 * 4096);
        const auto vocal = read ("rate.wav");
        ASSERT_EQ (vocal.mono != nullptr, c.loads) << c.rate;
        if (vocal.mono != nullptr)
        {
            EXPECT_EQ (vocal.mono->getNumSamples(), 4096) << c.rate;
        }
    }
}

TEST_F (VocalFileReader, LoadsOnlyWhatTheFileHolds)
{
    // A flac whose stream header claims 2^36 - 1 samples.
    writeAudioFile (scratch.file ("forged.flac"), tone (0.5, 44100.0), 44100.0);
    juce::MemoryBlock flac;
    ASSERT_TRUE (scratch.file ("forged.flac").loadFileAsData (flac));
    // The edits below use fixed byte offsets, which hold only if the file starts with the flac
    // marker.
    ASSERT_EQ (juce::String (static_cast<const char*> (flac.getData()), 4), "fLaC");
    auto* header = static_cast<juce::uint8*> (flac.getData());
    // The 36-bit sample count is the low half of byte 21 and bytes 22 to 25. Or-ing in 0x0f leaves
    // the upper half of byte 21, which belongs to the sample format, as it was.
    header[21] |= 0x0f;
    for (int i = 22; i < 26; ++i)
        header[i] = 0xff;
    scratch.file ("forged.flac").replaceWithData (flac.getData(), flac.getSize());

    // Byte counts are 2 per sample and channel: 4 * 3000 bytes are 3000 stereo frames, while 4 *
    // 1000 bytes leave 1000, below the minimum of 2048, so that file is refused although its
    // header is well formed.
    const struct
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        int samples; // 0: refused
    } cases[] = {
        { "forged.flac", nullptr, 22050 },
        // Headers that claim two billion frames: only the samples there count.
        { "claims.aiff", [] (const juce::File& f) { writeRawAiff (f, 1, 44100.0, 0x7fffffffu, 2 * 5000); }, 5000 },
        { "hundred.aiff", [] (const juce::File& f) { writeRawAiff (f, 1, 44100.0, 0x7fffffffu, 2 * 100); }, 0 },
        { "fast claims.aiff", [] (const juce::File& f) { writeRawAiff (f, 2, 384000.0, 0x7fffffffu, 4 * 3000); }, 3000 },
        { "claims.wav", [] (const juce::File& f) { writeRawWav (f, 1, 44100, 0x7fff0000u, 2 * 4096); }, 4096 },
        { "short data.wav", [] (const juce::File& f) { writeRawWav (f, 1, 44100, 2 * 50000, 2 * 3000); }, 3000 },
        { "cut short.wav", [] (const juce::File& f) { writeRawWav (f, 2, 44100, 4 * 50000, 4 * 1000); }, 0 },
    };

    for (const auto& c : cases)
    {
        // The forged flac is already in place and has no writer; calling an empty std::function
        // would throw.
        if (c.write != nullptr)
            c.write (scratch.file (c.name));
        const auto vocal = read (c.name);
        ASSERT_EQ (vocal.mono != nullptr, c.samples > 0) << c.name;
        if (vocal.mono != nullptr)
        {
            EXPECT_NEAR (vocal.mono->getNumSamples(), c.samples, 1152) << c.name;
        }
    }
}

TEST_F (VocalFileReader, MetadataChunksClaimingGigabytesAreNotAllocated)
{
    // Instrument and sampler chunks whose sizes claim 4 GB, after good audio. With
    // only a little memory to spare, a reader that allocates the claim fails.
    writeRawWav (scratch.file ("smpl.wav"), 1, 44100, 2 * 10000, 2 * 10000, chunkClaiming ("smpl", 0xfffffff0u, false));
    writeRawAiff (scratch.file ("inst.aiff"), 1, 44100.0, 10000, 2 * 10000, chunkClaiming ("INST", 0xfffffff0u, true));

    for (const auto* name : { "smpl.wav", "inst.aiff" })
    {
        VocalFile vocal;
        {
            // 1 GiB is about a quarter of what the chunks claim. The scope lifts the limit before
            // the assertions run, and vocal is declared outside so that the result outlives it.
            const ScopedAddressSpaceLimit limit (1u << 30);
            vocal = read (name);
        }
        ASSERT_NE (vocal.mono, nullptr) << name;
        EXPECT_EQ (vocal.mono->getNumSamples(), 10000) << name;
    }
}

TEST_F (VocalFileReader, OnlyRegularFilesAreOpened)
{
    // A named pipe nobody writes to would block the open for ever. If it does block,
    // opening the other end lets the read go on so the test can fail instead of hang.
    const auto pipe = scratch.file ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Needs a thread of its own: a deferred task would never become ready, and would then block
    // this thread in get().
    auto reading = std::async (std::launch::async, [&] { return readVocalFile (pipe); });
    const bool returned = reading.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    // Opening the write end releases the blocked open, and closing it at once gives the reader an
    // end of file, so get() below can return.
    if (! returned)
        ::close (::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY));
    EXPECT_TRUE (returned);
    EXPECT_EQ (reading.get().mono, nullptr);

    // A device that never ends, then a folder: neither is a regular file.
    EXPECT_EQ (readVocalFile (juce::File ("/dev/zero")).mono, nullptr);
    EXPECT_EQ (readVocalFile (scratch.folder).mono, nullptr);

    // A link to a regular file is the file.
    writeAudioFile (scratch.file ("take.wav"), ramp (1, 4096), 44100.0);
    ASSERT_TRUE (scratch.file ("take.wav").createSymbolicLink (scratch.file ("link.wav"), false));
    ASSERT_NE (read ("link.wav").mono, nullptr);
}

TEST_F (VocalFileReader, DamagedFilesFailCleanly)
{
    // A fixed seed, so the same noise is tried on every run.
    juce::Random random (11);
    juce::MemoryBlock noise (20000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    scratch.file ("noise.wav").replaceWithData (noise.getData(), noise.getSize());
    EXPECT_EQ (read ("noise.wav").mono, nullptr);

    writeAudioFile (scratch.file ("whole.wav"), ramp (1, 10000), 44100.0);
    juce::MemoryBlock whole;
    scratch.file ("whole.wav").loadFileAsData (whole);
    // 30 bytes end inside the header, as even the smallest WAV header takes 44.
    scratch.file ("cut.wav").replaceWithData (whole.getData(), 30);
    EXPECT_EQ (read ("cut.wav").mono, nullptr);

    EXPECT_EQ (read ("missing.wav").mono, nullptr);

    // A flac cut off mid-stream keeps the blocks before the cut.
    writeAudioFile (scratch.file ("whole.flac"), tone (2.0, 44100.0, 2), 44100.0);
    juce::MemoryBlock flac;
    scratch.file ("whole.flac").loadFileAsData (flac);
    scratch.file ("cut.flac").replaceWithData (flac.getData(), flac.getSize() / 2);
    const auto cut = read ("cut.flac");
    ASSERT_NE (cut.mono, nullptr);
    // Half the bytes of a steady 2 s tone hold about half its 88200 samples. The tolerance allows
    // for the block that the cut falls in.
    EXPECT_NEAR (cut.mono->getNumSamples(), 44100, 4096);
}
