#include "engine/analysis/VocalFileReader.h"

#include "engine/common/BufferHelpers.h"

#include <sndfile.h>

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr sf_count_t minSamples = 2048;
constexpr sf_count_t maxSeconds = 600;
constexpr int minRate = 8000;
constexpr int maxRate = 384000;

// Samples of all channels decoded per chunk: bounds the temporary buffer whatever the
// channel count.
constexpr sf_count_t chunkValues = 1 << 16;

struct FileDescriptor
{
    explicit FileDescriptor (int descriptor) : fd (descriptor) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    int fd;
};

// Opens the file for reading only when it is a regular file; -1 otherwise. The open
// itself does not wait (a named pipe with no writer would block it for ever), and the
// check is made on what was opened, so nothing can be swapped in between.
int openRegularFile (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;

    struct stat status {};
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode) || ::fcntl (fd, F_SETFL, O_RDONLY) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

struct SoundFileCloser
{
    void operator() (SNDFILE* sound) const { sf_close (sound); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// Decodes up to `limit` frames and mixes them to their mean as they arrive, so only
// what the decoder really delivers is kept, however long the header says the file is.
// A file cut short ends where its decodable audio ends: libsndfile's error flag for a
// damaged stream depends on how the reads are chunked, so it is not a test of the file.
std::unique_ptr<juce::AudioBuffer<float>> readMonoMix (SNDFILE* sound, const SF_INFO& info, sf_count_t limit)
{
    const int channels = info.channels;
    const float gain = 1.0f / (float) channels;
    const sf_count_t chunkFrames = std::max<sf_count_t> (1, chunkValues / channels);
    std::vector<float> interleaved ((size_t) (chunkFrames * channels));

    // The claimed length only sizes the first allocation; a false claim costs address
    // space that is never touched, and a short one grows the buffer.
    auto mono = std::make_unique<juce::AudioBuffer<float>> (1, (int) std::clamp<sf_count_t> (info.frames, chunkFrames, limit));
    sf_count_t filled = 0;

    while (filled < limit)
    {
        const sf_count_t got = sf_readf_float (sound, interleaved.data(), std::min (chunkFrames, limit - filled));
        if (got <= 0)
            break;

        if (filled + got > mono->getNumSamples())
            mono->setSize (1, (int) std::min (limit, std::max (filled + got, 2 * (sf_count_t) mono->getNumSamples())), true);

        auto* destination = mono->getWritePointer (0, (int) filled);
        const float* frame = interleaved.data();
        for (sf_count_t i = 0; i < got; ++i, frame += channels)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += frame[c] * gain;
            destination[i] = sum;
        }
        filled += got;
    }

    mono->setSize (1, (int) filled, true); // to the exact length: a false claim is not kept
    return mono;
}
} // namespace

VocalFile readVocalFile (const juce::File& file)
{
    try
    {
        const FileDescriptor opened (openRegularFile (file));
        if (opened.fd < 0)
            return {};

        SF_INFO info {};
        const SoundFile sound (sf_open_fd (opened.fd, SFM_READ, &info, SF_FALSE));
        if (sound == nullptr || info.channels < 1 || info.samplerate < minRate || info.samplerate > maxRate)
            return {};

        auto mono = readMonoMix (sound.get(), info, (sf_count_t) info.samplerate * maxSeconds);
        if (mono == nullptr || mono->getNumSamples() < minSamples)
            return {};

        zeroNonFinite (*mono);
        return { std::move (mono), (double) info.samplerate };
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
