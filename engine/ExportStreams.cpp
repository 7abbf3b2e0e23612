/*
 * Forwards writes to a borrowed stream while tracking the furthest position reached, and closes a
 * finished export file while checking its size.
 */
#include "engine/ExportStreams.h"

bool BorrowedOutputStream::write (const void* data, size_t numBytes)
{
    const bool ok = target.write (data, numBytes);
    // Takes the maximum because a writer may seek back, for example to fill in a header, and then
    // ends at a lower position.
    furthest = std::max (furthest, target.getPosition());
    return ok;
}

bool finishExportFile (std::unique_ptr<juce::FileOutputStream> stream, const juce::File& file, juce::int64 expectedSize)
{
    if (stream == nullptr)
        return false;

    // The status is read after flushing, so a failed last write counts, and the size after
    // closing, when no bytes wait in the stream's buffer.
    stream->flush();
    const bool flushed = stream->getStatus().wasOk();
    stream.reset(); // closes the file
    return flushed && file.getSize() == expectedSize;
}
