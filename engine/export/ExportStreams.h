#pragma once

#include <juce_core/juce_core.h>

// Forwards to a stream the caller keeps, so a writer that deletes its stream leaves
// the file open for the caller to finish and check.
class BorrowedOutputStream : public juce::OutputStream
{
public:
    // endPosition receives one past the furthest byte written: the size the file must
    // have. It is a reference because the writer deletes this object when it finishes.
    BorrowedOutputStream (juce::OutputStream& targetToUse, juce::int64& endPosition)
        : target (targetToUse), furthest (endPosition)
    {
    }

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override;

private:
    juce::OutputStream& target;
    juce::int64& furthest;
};

// Writes out and closes the stream; true only when no write failed and the file on disk
// has exactly expectedSize bytes. JUCE ignores the errors of its last buffered writes,
// so a full disk would otherwise pass as a truncated file.
bool finishExportFile (std::unique_ptr<juce::FileOutputStream> stream, const juce::File& file, juce::int64 expectedSize);
