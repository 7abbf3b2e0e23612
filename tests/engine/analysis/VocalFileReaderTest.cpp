#include "engine/analysis/VocalFileReader.h"

#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/SyntheticVocal.h"

#include <cmath>
#include <limits>

namespace
{
struct VocalFileReader : ::testing::Test
{
    VocalFileReader() { formats.registerBasicFormats(); }

    VocalFile read (const juce::File& file) { return readVocalFile (formats, file); }

    juce::AudioFormatManager formats;
    ScratchFolder scratch;
};

juce::AudioBuffer<float> ramp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.001f * (float) ((i * (c + 3)) % 500) - 0.25f);
    return buffer;
}

// Fails once a read reaches the middle of the stream, as a damaged compressed file does.
struct HalfReadableFormat : juce::AudioFormat
{
    HalfReadableFormat() : juce::AudioFormat ("Half readable", ".half") {}

    struct Reader : juce::AudioFormatReader
    {
        explicit Reader (juce::InputStream* in) : juce::AudioFormatReader (in, "Half readable")
        {
            sampleRate = 44100.0;
            lengthInSamples = 100000;
            numChannels = 1;
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            for (int c = 0; c < numDestChannels; ++c)
                if (destSamples[c] != nullptr)
                    juce::zeromem (destSamples[c] + startOffsetInDestBuffer, sizeof (int) * (size_t) numSamples);
            return startSampleInFile + numSamples <= lengthInSamples / 2;
        }
    };

    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }
    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override { return new Reader (in); }
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override { return nullptr; }
};
}

TEST_F (VocalFileReader, ShortestFileIs2048Samples)
{
    writeAudioFile (scratch.file ("short.wav"), ramp (1, 2047), 44100.0);
    writeAudioFile (scratch.file ("enough.wav"), ramp (1, 2048), 44100.0);

    EXPECT_EQ (read (scratch.file ("short.wav")).mono, nullptr);
    const auto enough = read (scratch.file ("enough.wav"));
    ASSERT_NE (enough.mono, nullptr);
    EXPECT_EQ (enough.mono->getNumSamples(), 2048);
    EXPECT_EQ (enough.mono->getNumChannels(), 1);
    EXPECT_EQ (enough.sampleRate, 44100.0);
}

TEST_F (VocalFileReader, ReadsAtMostTheFirst600Seconds)
{
    const auto file = scratch.file ("long.wav");
    juce::AudioBuffer<float> buffer (1, 8000 * 601);
    buffer.clear();
    buffer.setSample (0, 8000 * 600 - 1, 0.5f);
    buffer.setSample (0, 8000 * 600, 0.75f);
    writeAudioFile (file, buffer, 8000.0);

    const auto vocal = read (file);
    ASSERT_NE (vocal.mono, nullptr);
    ASSERT_EQ (vocal.mono->getNumSamples(), 4800000);
    EXPECT_NEAR (vocal.mono->getSample (0, 4799999), 0.5f, 1e-4f);
}

TEST_F (VocalFileReader, MixesChannelsToTheirMean)
{
    // Stereo with R = -L cancels exactly.
    auto stereo = ramp (2, 5000);
    stereo.copyFrom (1, 0, stereo, 0, 0, 5000);
    stereo.applyGain (1, 0, 5000, -1.0f);
    writeAudioFile (scratch.file ("inverted.wav"), stereo, 44100.0, 32);
    const auto cancelled = read (scratch.file ("inverted.wav"));
    ASSERT_NE (cancelled.mono, nullptr);
    EXPECT_EQ (cancelled.mono->getMagnitude (0, 0, 5000), 0.0f);

    // Three channels, longer than one read chunk of three channels.
    const auto three = ramp (3, 400000);
    writeAudioFile (scratch.file ("three.wav"), three, 48000.0, 24);
    const auto mixed = read (scratch.file ("three.wav"));
    ASSERT_NE (mixed.mono, nullptr);
    ASSERT_EQ (mixed.mono->getNumSamples(), 400000);
    for (int i = 0; i < 400000; i += 997)
    {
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
    writeAudioFile (scratch.file ("nan.wav"), buffer, 44100.0, 32);

    const auto vocal = read (scratch.file ("nan.wav"));
    ASSERT_NE (vocal.mono, nullptr);
    for (const int i : { 10, 20, 30 })
        EXPECT_EQ (vocal.mono->getSample (0, i), 0.0f) << i;
    EXPECT_EQ (vocal.mono->getSample (0, 11), buffer.getSample (0, 11));
}

TEST_F (VocalFileReader, OpensEveryFormatLinuxCanRead)
{
    const auto tone = renderSyllables ({ { 0.0, 0.9, 440.0, 0.5f } }, 44100.0, 1.0, 2);
    for (const auto* name : { "take.wav", "take.aiff", "take.flac", "take.ogg" })
    {
        writeAudioFile (scratch.file (name), tone, 44100.0);
        const auto vocal = read (scratch.file (name));
        ASSERT_NE (vocal.mono, nullptr) << name;
        EXPECT_EQ (vocal.sampleRate, 44100.0) << name;
        EXPECT_NEAR (vocal.mono->getNumSamples(), 44100, 2048) << name;
        EXPECT_NEAR (vocal.mono->getRMSLevel (0, 4410, 22050), 0.5f / std::sqrt (2.0f), 0.02f) << name;
    }

    // MPEG-1 layer III, 128 kbit/s mono at 44.1 kHz: silent frames of 417 bytes.
    juce::MemoryOutputStream mp3;
    for (int frame = 0; frame < 40; ++frame)
    {
        const unsigned char header[] { 0xff, 0xfb, 0x90, 0xc4 };
        mp3.write (header, 4);
        for (int i = 4; i < 417; ++i)
            mp3.writeByte (0);
    }
    scratch.file ("take.mp3").replaceWithData (mp3.getData(), mp3.getDataSize());
    const auto decoded = read (scratch.file ("take.mp3"));
    ASSERT_NE (decoded.mono, nullptr);
    EXPECT_EQ (decoded.sampleRate, 44100.0);
    EXPECT_GE (decoded.mono->getNumSamples(), 2048);

    // No reader on Linux, even when the bytes inside are a good WAV.
    writeAudioFile (scratch.file ("take.wav"), tone, 44100.0);
    for (const auto* name : { "take.m4a", "take.caf" })
    {
        ASSERT_TRUE (scratch.file ("take.wav").copyFileTo (scratch.file (name)));
        EXPECT_EQ (read (scratch.file (name)).mono, nullptr) << name;
    }
}

TEST_F (VocalFileReader, DamagedFilesFailCleanly)
{
    juce::Random random (11);
    juce::MemoryBlock noise (20000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    scratch.file ("noise.wav").replaceWithData (noise.getData(), noise.getSize());
    EXPECT_EQ (read (scratch.file ("noise.wav")).mono, nullptr);

    writeAudioFile (scratch.file ("whole.wav"), ramp (1, 10000), 44100.0);
    juce::MemoryBlock whole;
    scratch.file ("whole.wav").loadFileAsData (whole);
    scratch.file ("cut.wav").replaceWithData (whole.getData(), 30);
    EXPECT_EQ (read (scratch.file ("cut.wav")).mono, nullptr);

    EXPECT_EQ (read (scratch.file ("missing.wav")).mono, nullptr);

    formats.registerFormat (new HalfReadableFormat(), false);
    scratch.file ("damaged.half").replaceWithText ("x");
    EXPECT_EQ (read (scratch.file ("damaged.half")).mono, nullptr);
}

TEST_F (VocalFileReader, AbsurdHeadersFailOrLoadWithinBounds)
{
    const struct { const char* name; int channels; juce::uint32 rate; juce::uint32 declared; int actual; bool loads; int samples; } cases[] {
        // Thousands of channels: one frame would not fit the WAV reader's scratch space.
        { "channels.wav", 65535, 44100, 65535u * 2u * 4096u, 65535 * 2 * 4, false, 0 },
        { "many.wav", 3000, 44100, 3000u * 2u * 4096u, 3000 * 2 * 8, false, 0 },
        // Rates whose 600 s would overflow 32 bits load the whole file.
        { "fast.wav", 1, 2000000000u, 2 * 4096, 2 * 4096, true, 4096 },
        { "fastest.wav", 2, 0x7fffffffu, 4 * 3000, 4 * 3000, true, 3000 },
        // A rate that reads back as negative, and no rate at all.
        { "negative.wav", 1, 0xffffff00u, 2 * 4096, 2 * 4096, false, 0 },
        { "zero.wav", 1, 0u, 2 * 4096, 2 * 4096, false, 0 },
        // A header that claims more data than the file holds: only what is there is read
        // (give or take the header's own bytes), however long the claim.
        { "short data.wav", 1, 44100, 2 * 50000, 2 * 3000, true, 3000 },
        { "huge claim.wav", 1, 2000000000u, 0x7fff0000u, 2 * 4096, true, 4096 },
        { "cut short.wav", 2, 44100, 4 * 50000, 4 * 1000, false, 0 },
    };
    for (const auto& c : cases)
    {
        writeRawWav (scratch.file (c.name), c.channels, c.rate, c.declared, c.actual);
        const auto vocal = read (scratch.file (c.name));
        EXPECT_EQ (vocal.mono != nullptr, c.loads) << c.name;
        if (vocal.mono != nullptr)
        {
            EXPECT_NEAR (vocal.mono->getNumSamples(), c.samples, 44 / (2 * c.channels)) << c.name;
            EXPECT_EQ (vocal.sampleRate, (double) c.rate) << c.name;
        }
    }
}
