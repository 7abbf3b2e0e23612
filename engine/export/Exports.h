#pragma once

#include "engine/export/ExportNames.h"
#include "engine/export/ExportStreams.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

// A file an export wrote, with its stamp as written.
struct ExportedFile
{
    juce::File file;
    FileStamp stamp;

    // The file at the path is still the one written: a regular file of the same size
    // and modification time. One the user replaced or deleted is not handed out again.
    bool isUnchanged() const { return file != juce::File() && stampOf (file) == stamp; }
};

// The last WAV file written from one rendered buffer.
struct ExportCacheEntry
{
    std::weak_ptr<const juce::AudioBuffer<float>> source;
    ExportedFile written;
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
