/*
 * Writes a newly created file through a memory buffer with POSIX calls and decides on closing
 * whether it is complete. write() and setPosition() keep the logical position, and writeOut() puts
 * the waiting bytes just before it through writeAt(). The first error sets a flag that is not
 * cleared, so later writes do nothing and close() gives no stamp.
 */
#include "engine/export/ExportStreams.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t bufferBytes = 32768;

FileStamp stampFrom (const struct stat& status)
{
    return { (juce::int64) status.st_size, (juce::int64) status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec };
}
} // namespace

std::optional<FileStamp> stampOf (const juce::File& file)
{
    struct stat status {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;
    return stampFrom (status);
}

std::unique_ptr<ExportFileStream> ExportFileStream::createNew (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<ExportFileStream> (new ExportFileStream (fd));
}

ExportFileStream::ExportFileStream (int descriptor) : fd (descriptor), buffer (bufferBytes) {}

ExportFileStream::~ExportFileStream()
{
    if (fd >= 0)
        ::close (fd);
}

bool ExportFileStream::writeAt (const char* data, size_t numBytes, juce::int64 offset)
{
    while (numBytes > 0 && ! failed)
    {
        const auto written = ::pwrite (fd, data, numBytes, (off_t) offset);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            failed = true;
            break;
        }
        // pwrite() may take fewer bytes than asked; the loop goes on with the rest.
        data += written;
        offset += written;
        numBytes -= (size_t) written;
    }
    return ! failed;
}

void ExportFileStream::writeOut()
{
    if (buffered > 0)
        writeAt (buffer.data(), buffered, position - (juce::int64) buffered);
    buffered = 0;
}

bool ExportFileStream::setPosition (juce::int64 newPosition)
{
    // The waiting bytes belong before the old position, so they must go out before it changes.
    writeOut();
    position = std::max<juce::int64> (0, newPosition);
    return ! failed;
}

bool ExportFileStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    if (buffered + numBytes > buffer.size())
        writeOut();

    // Large blocks skip the buffer. Nothing is waiting then, since any waiting byte would have
    // forced a write-out above.
    if (numBytes >= buffer.size())
    {
        writeAt (bytes, numBytes, position);
    }
    else
    {
        std::copy (bytes, bytes + numBytes, buffer.data() + buffered);
        buffered += numBytes;
    }

    position += (juce::int64) numBytes;
    // Going back to rewrite a header must not shrink the size that close() expects.
    end = std::max (end, position);
    return ! failed;
}

std::optional<FileStamp> ExportFileStream::close()
{
    writeOut();
    struct stat status {};
    const bool complete = ! failed && ::fstat (fd, &status) == 0 && status.st_size == end;
    const bool closed = ::close (fd) == 0;
    // Keeps the destructor from closing the descriptor a second time.
    fd = -1;
    if (! complete || ! closed)
        return std::nullopt;
    return stampFrom (status);
}
