#pragma once

#include "engine/export/ExportNames.h"
#include "engine/export/ExportStreams.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

// The file at the path is still the one an export wrote: a regular file of the size
// and modification time it had when written. One the user replaced or deleted is not
// handed out again.
inline bool isUnchangedSince (const juce::File& file, const FileStamp& written)
{
    return file != juce::File() && stampOf (file) == written;
}

// A file an export wrote, with its stamp as written.
struct ExportedFile
{
    juce::File file;
    FileStamp stamp;
};

// The last WAV file written from one rendered buffer.
struct ExportCacheEntry
{
    std::weak_ptr<const juce::AudioBuffer<float>> source;
    juce::File file;
    FileStamp stamp;
};

// A file just created for an export and the stream that writes it.
struct NewExportFile
{
    juce::File file;
    std::unique_ptr<ExportFileStream> stream;

    // Closes the stream; the written file when everything was written, else the file
    // is deleted and nothing is returned.
    ExportedFile finish (bool written);
};
