#pragma once

#include <csignal>
#include <sys/resource.h>

/** Lowers this process's file-size limit for as long as it lives, as a full disk would
    stop a write: past the limit a write to a file fails (EFBIG), and one that crosses it is
    cut short. SIGXFSZ, which would end the process, is ignored meanwhile.

    The limit holds for root as well and needs no privilege: only the soft limit moves, and
    it goes back when this goes. Pipes and terminals are no files, so the test's own output
    is not affected.
*/
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maximumBytes)
    {
        getrlimit (RLIMIT_FSIZE, &previousLimit);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        auto limit = previousLimit;
        limit.rlim_cur = maximumBytes;
        active = setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);
    }

    /** False when the limit could not be set (a hard limit below it). */
    bool isActive() const noexcept     { return active; }

private:
    rlimit previousLimit {};
    void (*previousHandler) (int) = nullptr;
    bool active = false;

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;
};
