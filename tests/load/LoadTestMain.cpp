#include "common/TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <unistd.h>

/** The load tests' entry point: as tests/common/JuceTestMain.cpp (a message manager for
    the whole run, HOME in a throw-away folder), but the program first runs itself again
    with glibc's per-thread cache of freed blocks switched off.

    That cache keeps up to seven freed blocks of every small size per thread, and the
    allocator's statistics count them as in use: some hundred kilobytes that come and go
    with the order of frees. With it off, the heap in use is exact to the byte, and the
    memory checks can be tight.
*/
int main (int argc, char** argv)
{
    static const char* const marker = "QUIVERA_LOAD_TESTS_WITHOUT_TCACHE";

    if (std::getenv (marker) == nullptr)
    {
        juce::String tunables (std::getenv ("GLIBC_TUNABLES") != nullptr ? std::getenv ("GLIBC_TUNABLES") : "");
        tunables += (tunables.isEmpty() ? "" : ":") + juce::String ("glibc.malloc.tcache_count=0");

        setenv ("GLIBC_TUNABLES", tunables.toRawUTF8(), 1);
        setenv (marker, "1", 1);
        execv ("/proc/self/exe", argv);
        perror ("cannot run the load tests again without the allocator's cache");
        return 1;
    }

    ::testing::InitGoogleTest (&argc, argv);

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return RUN_ALL_TESTS();
}
