#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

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

// A 16-bit PCM WAV whose header may lie about channels, rate and data size.
inline void writeRawWav (const juce::File& file, int channels, juce::uint32 sampleRate, juce::uint32 declaredDataBytes,
                         int actualDataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + declaredDataBytes));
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
    for (int i = 0; i < actualDataBytes; ++i)
        out.writeByte ((char) ((i * 37) & 0x7f));
    file.replaceWithData (out.getData(), out.getDataSize());
}
