#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

// A scratch folder for test files, deleted with everything in it. The name is unique
// per instance, because ctest runs tests as parallel processes that would otherwise
// pick the same free name and delete each other's files.
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("stabwright-test-" + juce::Uuid().toDashedString()))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

// Writes a buffer with the writer that the file's extension selects.
inline void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                            int bits = 16)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFileName();

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    const int quality = format->getQualityOptions().isEmpty() ? 0 : format->getQualityOptions().size() - 1;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, quality));
    ASSERT_NE (writer, nullptr) << file.getFileName();
    stream.release(); // the writer owns it now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

// Writes a buffer with libsndfile in the given major format and encoding, for the
// formats JUCE cannot write here (MP3 through LAME, CAF).
inline void writeSoundFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int sampleRate, int format)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = buffer.getNumChannels();
    info.format = format;
    SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (sound, nullptr) << file.getFileName() << ": " << sf_strerror (nullptr);

    std::vector<float> interleaved ((size_t) (buffer.getNumSamples() * info.channels));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < info.channels; ++c)
            interleaved[(size_t) (i * info.channels + c)] = buffer.getSample (c, i);
    EXPECT_EQ (sf_writef_float (sound, interleaved.data(), buffer.getNumSamples()), buffer.getNumSamples());
    sf_close (sound);
}

// 16-bit PCM sample bytes of a slow ramp: audible, never a long run of zeros.
inline void writeSampleBytes (juce::OutputStream& out, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((i * 37) & 0x7f));
}

// A 16-bit PCM WAV whose header may lie about channels, rate and data size; chunks
// given as `trailing` follow the data and are counted in the RIFF size.
inline void writeRawWav (const juce::File& file, int channels, juce::uint32 sampleRate, juce::uint32 declaredDataBytes,
                         int actualDataBytes, const juce::MemoryBlock& trailing = {})
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + declaredDataBytes + (juce::uint32) trailing.getSize()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * (juce::uint32) channels * 2));
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) declaredDataBytes);
    writeSampleBytes (out, actualDataBytes);
    out << trailing;
    file.replaceWithData (out.getData(), out.getDataSize());
}

// A 16-bit PCM AIFF whose COMM chunk may lie about the frame count and rate; chunks
// given as `trailing` follow the sound data.
inline void writeRawAiff (const juce::File& file, int channels, double sampleRate, juce::uint32 declaredFrames,
                          int actualDataBytes, const juce::MemoryBlock& trailing = {})
{
    // The rate as an 80-bit extended float: exponent, then a 64-bit mantissa whose top
    // bit is the integer bit.
    int exponent = 0;
    const double mantissa = std::frexp (sampleRate, &exponent);
    const auto bits = (juce::uint64) std::ldexp (mantissa, 64);

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 26 + 16 + actualDataBytes + (int) trailing.getSize());
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian ((int) declaredFrames);
    out.writeShortBigEndian (16);
    out.writeShortBigEndian ((short) (16382 + exponent));
    out.writeInt64BigEndian ((juce::int64) bits);
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + actualDataBytes);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    writeSampleBytes (out, actualDataBytes);
    out << trailing;
    file.replaceWithData (out.getData(), out.getDataSize());
}
