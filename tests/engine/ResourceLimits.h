#pragma once

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

// Limits the size of any file this process writes, as a full disk would; write() past
// the limit is cut short or fails with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &old);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit old {};
    void (*previousHandler) (int) = nullptr;
};

// Lets the process map only `extraBytes` more address space than it has now, as a host
// short of memory would: an allocation the size a forged header claims then fails
// instead of quietly reserving gigabytes.
class ScopedAddressSpaceLimit
{
public:
    explicit ScopedAddressSpaceLimit (rlim_t extraBytes)
    {
        getrlimit (RLIMIT_AS, &old);
        rlim_t pages = 0;
        std::ifstream ("/proc/self/statm") >> pages;
        rlimit limited = old;
        limited.rlim_cur = pages * (rlim_t) sysconf (_SC_PAGESIZE) + extraBytes;
        setrlimit (RLIMIT_AS, &limited);
    }

    ~ScopedAddressSpaceLimit() { setrlimit (RLIMIT_AS, &old); }

private:
    rlimit old {};
};
