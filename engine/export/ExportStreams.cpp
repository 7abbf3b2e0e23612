#include "engine/export/ExportStreams.h"

bool BorrowedOutputStream::write (const void* data, size_t numBytes)
{
    const bool ok = target.write (data, numBytes);
    furthest = std::max (furthest, target.getPosition());
    return ok;
}

bool finishExportFile (std::unique_ptr<juce::FileOutputStream> stream, const juce::File& file, juce::int64 expectedSize)
{
    if (stream == nullptr)
        return false;

    // A seek writes out the buffered bytes as flush() would, without its fsync; a failed
    // write shows in the status, a short one in the size of the closed file.
    stream->setPosition (expectedSize);
    const bool written = stream->getStatus().wasOk();
    stream.reset(); // writes whatever is still buffered and closes the file
    return written && file.getSize() == expectedSize;
}
