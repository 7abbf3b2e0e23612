#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// A file's size and modification time (nanoseconds), to tell whether the file at a
// path is still the one an export wrote.
struct FileStamp
{
    juce::int64 size = -1;
    juce::int64 modifiedNs = 0;

    bool operator== (const FileStamp& other) const { return size == other.size && modifiedNs == other.modifiedNs; }
};

// The stamp of the regular file at the path itself; none for a missing file, a folder
// or a link (a link swapped in at the name is not the file that was written).
std::optional<FileStamp> stampOf (const juce::File& file);

// A buffered output stream on a file it has just created. Creation is exclusive: it
// fails when anything exists at the path, a dangling link included, so an export can
// neither follow a link out of its folder nor append to another file.
class ExportFileStream : public juce::OutputStream
{
public:
    static std::unique_ptr<ExportFileStream> createNew (const juce::File& file);
    ~ExportFileStream() override;

    void flush() override { writeOut(); }
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

    // Writes out what is buffered and closes the file. Its stamp when every write
    // succeeded and the file holds exactly the bytes written; none otherwise (a full
    // disk shows only here, in the last writes).
    std::optional<FileStamp> close();

private:
    explicit ExportFileStream (int descriptor);
    bool writeAt (const char* data, size_t numBytes, juce::int64 offset);
    void writeOut();

    int fd;
    std::vector<char> buffer;
    size_t buffered = 0;     // bytes waiting, to go to position - buffered
    juce::int64 position = 0;
    juce::int64 end = 0;     // one past the furthest byte written
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (ExportFileStream)
};

// Forwards to a stream the caller keeps, so a writer that deletes its stream leaves
// the file open for the caller to close and check.
class BorrowedOutputStream : public juce::OutputStream
{
public:
    explicit BorrowedOutputStream (juce::OutputStream& targetToUse) : target (targetToUse) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};
