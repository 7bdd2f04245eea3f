#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <atomic>
 #include <chrono>
 #include <csignal>
 #include <string>
 #include <thread>

 #include <fcntl.h>
 #include <pthread.h>
 #include <sys/stat.h>
 #include <unistd.h>

/** A named pipe that tells whether anybody opened it to read. While it lives, a thread
    tries every few milliseconds to open it for writing without waiting, which succeeds
    only while a reader has it open; it then counts the read and hands the reader an
    empty preset, so that a test that reads the pipe fails instead of hanging. When the
    pipe has been replaced by a file, the thread stops watching and leaves that file alone.
*/
class WatchedPipe
{
public:
    explicit WatchedPipe (const std::string& pathToUse)
        : path (pathToUse),
          created (mkfifo (path.c_str(), 0600) == 0),
          watcher ([this] { watch(); })
    {
    }

    ~WatchedPipe()
    {
        stopped = true;
        watcher.join();
    }

    bool wasCreated() const noexcept    { return created; }
    int getNumReads() const noexcept    { return numReads; }

private:
    void watch()
    {
        // A reader that closes before the preset is written would raise SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);

        while (! stopped)
        {
            if (const auto writer = open (path.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
            {
                // Once something else has replaced the pipe, there is nothing left to watch,
                // and what replaced it must not be written to.
                struct stat status {};
                const auto isStillThePipe = fstat (writer, &status) == 0 && S_ISFIFO (status.st_mode);

                if (isStillThePipe)
                {
                    ++numReads;
                    juce::ignoreUnused (write (writer, "{}", 2));
                }

                close (writer);

                if (! isStillThePipe)
                    break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    const std::string path;
    const bool created;
    std::atomic<int> numReads { 0 };
    std::atomic<bool> stopped { false };
    std::thread watcher;

    WatchedPipe (const WatchedPipe&) = delete;
    WatchedPipe& operator= (const WatchedPipe&) = delete;
};
#endif
