#include "engine/export/ExportStreams.h"
#include "engine/common/NoteNames.h"
#include "engine/processor/VarnelProcessor.h"

juce::File VarnelProcessor::exportRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Stabwright");
}

juce::File VarnelProcessor::createExportFile (const juce::String& folder, const juce::String& baseName,
                                              const juce::String& extension)
{
    const auto dir = exportRoot().getChildFile (folder);
    if (dir.createDirectory().failed())
        return {};

    const auto stem = juce::File::createLegalFileName (baseName).trim() + "_"
                      + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S") + "_";
    juce::Random random;

    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const auto hex = juce::String::toHexString (random.nextInt (65536)).paddedLeft ('0', 4);
        const auto file = dir.getChildFile (stem + hex + extension);
        if (! file.exists())
            return file;
    }

    return {};
}

namespace
{
// 24-bit stereo PCM of the whole buffer; false on any failure, including the last flushes.
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    auto stream = file.createOutputStream (32768);
    if (stream == nullptr)
        return false;

    juce::int64 expectedSize = 0;
    {
        juce::WavAudioFormat wav;
        auto borrowed = std::make_unique<BorrowedOutputStream> (*stream, expectedSize);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (borrowed.get(), sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
            return false;
        borrowed.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return false;
    } // the writer writes its final header here

    return finishExportFile (std::move (stream), file, expectedSize);
}
} // namespace

juce::File VarnelProcessor::writeWav (const juce::AudioBuffer<float>& buffer, const juce::String& folder,
                                      const juce::String& baseName)
{
    if (buffer.getNumSamples() <= 0)
        return {};

    const auto file = createExportFile (folder, baseName, ".wav");
    if (file == juce::File())
        return {};

    if (! writeWavFile (file, buffer, vocalRate))
    {
        file.deleteFile();
        return {};
    }

    return file;
}

juce::File VarnelProcessor::findCachedExport (const ExportCacheEntry& entry, const SharedBuffer& buffer) const
{
    if (buffer != nullptr && entry.source.lock() == buffer && entry.file.existsAsFile())
        return entry.file;
    return {};
}

namespace
{
// The cached file while it matches the buffer, else a new file; the entry changes only on success.
juce::File exportBuffer (VarnelProcessor& processor, ExportCacheEntry& entry, const SharedBuffer& buffer,
                         const juce::String& folder, const juce::String& baseName)
{
    if (buffer == nullptr)
        return {};

    if (auto cached = processor.findCachedExport (entry, buffer); cached != juce::File())
        return cached;

    auto file = processor.writeWav (*buffer, folder, baseName);
    if (file != juce::File())
        entry = { buffer, file };
    return file;
}
} // namespace

juce::File VarnelProcessor::exportChopFile (int pad)
{
    if (pad < 0 || pad >= 16 || ! pads[pad].loaded)
        return {};

    const auto baseName = vocalName + " chop " + juce::String (pad + 1).paddedLeft ('0', 2) + " "
                          + midiNoteName (pads[pad].shownNote);
    return exportBuffer (*this, chopExports[pad], pads[pad].buffer, "Chops", baseName);
}

juce::File VarnelProcessor::exportLoopWav()
{
    const auto tempo = juce::String (juce::roundToInt (effectiveBpm()));
    return exportBuffer (*this, loopExport, loop.buffer, "Loops", vocalName + " " + loop.name + " " + tempo + "bpm");
}

juce::File VarnelProcessor::exportGateWav()
{
    const auto tempo = juce::String (juce::roundToInt (effectiveBpm()));
    return exportBuffer (*this, gateExport, gate.buffer, "Gates", vocalName + " GATE " + gate.name + " " + tempo + "bpm");
}

juce::StringArray VarnelProcessor::exportAllChops()
{
    juce::StringArray paths;
    for (int pad = 0; pad < 16; ++pad)
        if (const auto file = exportChopFile (pad); file.existsAsFile())
            paths.add (file.getFullPathName());
    return paths;
}
