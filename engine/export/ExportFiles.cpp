/*
 * Writes pads, loops and gates as WAV files under the user's documents folder, and hands back the
 * earlier file while it still matches. Each export gives its buffer and name to exportBuffer(),
 * which tries findCachedExport() and then writeWav(). That creates a file, encodes into its stream
 * and lets finish() close and check it. An empty juce::File stands for failure throughout.
 */
#include "engine/common/NoteNames.h"
#include "engine/processor/VarnelProcessor.h"

juce::File VarnelProcessor::exportRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Stabwright");
}

NewExportFile VarnelProcessor::createExportFile (const juce::String& folder, const ExportName& name,
                                                 const juce::String& extension, juce::Random random)
{
    const auto dir = exportRoot().getChildFile (folder);
    if (dir.createDirectory().failed())
        return {};

    const auto stem = exportFileStem (name, juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"), extension);

    // Each name is created exclusively: a name taken by anything, a link included,
    // moves on to the next.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        // Each attempt draws a new ending from 0 to 65535, padded to the four digits that
        // exportFileStem() leaves room for: 255 becomes 00ff.
        const auto hex = juce::String::toHexString (random.nextInt (65536)).paddedLeft ('0', 4);
        const auto file = dir.getChildFile (stem + hex + extension);
        if (auto stream = ExportFileStream::createNew (file))
            return { file, std::move (stream) };
    }

    // createNew() answers null for a taken name and for other failures alike, so the limit of 64
    // attempts also ends the search when the folder cannot be written to.
    return {};
}

ExportedFile NewExportFile::finish (bool written)
{
    // Closed whether or not the encoding succeeded: the last buffered bytes go out here, and their
    // failure counts as much as an earlier one.
    const auto stamp = stream->close();
    if (written && stamp.has_value())
        return { file, *stamp };

    file.deleteFile();
    return {};
}

namespace
{
// 24-bit stereo PCM of the whole buffer, the header rewritten when the writer closes.
bool writeWavTo (juce::OutputStream& stream, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::WavAudioFormat wav;
    auto borrowed = std::make_unique<BorrowedOutputStream> (stream);
    // A failed createWriterFor() leaves the stream with the caller, so the unique_ptr keeps it
    // until a writer exists.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (borrowed.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    borrowed.release(); // the writer owns it now

    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

ExportedFile VarnelProcessor::writeWav (const juce::AudioBuffer<float>& buffer, const juce::String& folder,
                                        const ExportName& name)
{
    // Checked before a file is created, so an empty render leaves nothing on disk.
    if (buffer.getNumSamples() <= 0)
        return {};

    auto target = createExportFile (folder, name, ".wav");
    if (target.stream == nullptr)
        return {};

    // The writer is destroyed inside writeWavTo(), so its final header is in the stream before
    // finish() closes it.
    return target.finish (writeWavTo (*target.stream, buffer, vocalRate));
}

juce::File VarnelProcessor::findCachedExport (const ExportCacheEntry& entry, const SharedBuffer& buffer) const
{
    // Comparing pointers is enough because rendered buffers are immutable. The weak pointer does
    // not keep an old buffer alive, and once expired it locks to null, so a new buffer at the same
    // address cannot match.
    if (buffer != nullptr && entry.source.lock() == buffer && isUnchangedSince (entry.file, entry.stamp))
        return entry.file;
    return {};
}

namespace
{
// The cached file while it matches the buffer, else a new file; the entry changes only on success.
juce::File exportBuffer (VarnelProcessor& processor, ExportCacheEntry& entry, const SharedBuffer& buffer,
                         const juce::String& folder, const ExportName& name)
{
    if (buffer == nullptr)
        return {};

    if (auto cached = processor.findCachedExport (entry, buffer); cached != juce::File())
        return cached;

    auto written = processor.writeWav (*buffer, folder, name);
    if (written.file != juce::File())
        entry = { buffer, written.file, written.stamp };
    return written.file;
}
} // namespace

juce::File VarnelProcessor::exportChopFile (int pad)
{
    if (pad < 0 || pad >= 16 || ! pads[pad].loaded)
        return {};

    // Pad index 2 with note 60 gives " chop 03 C3"; a pad without a note ends in a dash.
    const auto detail = " chop " + juce::String (pad + 1).paddedLeft ('0', 2) + " " + midiNoteName (pads[pad].shownNote);
    return exportBuffer (*this, chopExports[pad], pads[pad].buffer, "Chops", { vocalName, detail });
}

juce::File VarnelProcessor::exportLoopWav()
{
    const auto tempo = juce::String (juce::roundToInt (effectiveBpm()));
    return exportBuffer (*this, loopExport, loop.buffer, "Loops", { vocalName, " " + loop.name + " " + tempo + "bpm" });
}

juce::File VarnelProcessor::exportGateWav()
{
    const auto tempo = juce::String (juce::roundToInt (effectiveBpm()));
    return exportBuffer (*this, gateExport, gate.buffer, "Gates", { vocalName, " GATE " + gate.name + " " + tempo + "bpm" });
}

juce::StringArray VarnelProcessor::exportAllChops()
{
    juce::StringArray paths;
    // Pads that are not loaded or fail to export give an empty file and are left out of the list.
    for (int pad = 0; pad < 16; ++pad)
        if (const auto file = exportChopFile (pad); file.existsAsFile())
            paths.add (file.getFullPathName());
    return paths;
}
