// Reads arbitrary bytes as a vocal file, through the same path a dropped file takes,
// and checks what a successful read promises.
#include "engine/analysis/VocalFileReader.h"

#include <cmath>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

// The entry point libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One in-memory regular file, rewritten for every input and opened by its path.
    static const int fd = memfd_create ("vocal", MFD_CLOEXEC);
    static const juce::File file ("/proc/self/fd/" + juce::String (fd));
    if (fd < 0 || ftruncate (fd, 0) != 0 || pwrite (fd, data, size, 0) != (ssize_t) size)
        std::abort();

    const auto vocal = readVocalFile (file);
    if (vocal.mono == nullptr)
        return 0;

    const auto samples = vocal.mono->getNumSamples();
    if (vocal.mono->getNumChannels() != 1 || vocal.sampleRate < 8000.0 || vocal.sampleRate > 384000.0
        || samples < 2048 || samples > (int) (vocal.sampleRate * 600.0))
        std::abort();

    for (int i = 0; i < samples; ++i)
        if (! std::isfinite (vocal.mono->getSample (0, i)))
            std::abort();
    return 0;
}
