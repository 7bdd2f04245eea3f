#pragma once

#include "common/FactoryTexts.h"

#include <juce_events/juce_events.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>

// JUCE's own step of its message loop on Linux (juce_Messaging_linux.cpp). The test
// programs have no running loop, and the loop's public runner exists only in builds that
// permit modal loops; this is what that runner calls for every message.
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** A process that runs the plug-in, as the load tests and benchmarks see it: its memory,
    its message queue, and the factory preset files that every instance writes.
*/
namespace HostProcess
{
    /** Bytes that the C allocator has handed out and not had back, over all its arenas.
        Unlike the resident size it does not depend on whether freed pages went back to
        the system, so it shows what is still held.
    */
    inline long long heapInUse()
    {
        const auto info = mallinfo2();
        return (long long) (info.uordblks + info.hblkhd);
    }

    /** The process's resident set size in bytes (/proc/self/statm). */
    inline long long residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long long sizePages = 0, residentPages = 0;
        statm >> sizePages >> residentPages;
        return residentPages * (long long) sysconf (_SC_PAGESIZE);
    }

    /** Lets the message thread handle what is waiting for it, as a host's loop does
        between its calls: instances post messages (parameter and component updates) that
        would otherwise pile up in the queue. Call on the message thread.
    */
    inline void dispatchPendingMessages()
    {
        for (int i = 0; i < 100000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    inline juce::File factoryFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Quivera/Presets/Factory");
    }

    /** Empty when the factory folder holds exactly the ten factory files, each byte for byte
        as it must be; otherwise what is wrong.
    */
    inline juce::String factoryFilesProblem()
    {
        const auto folder = factoryFolder();

        for (const auto& expected : FactoryTexts::files)
        {
            const auto file = folder.getChildFile (juce::String (expected.name) + ".json");
            juce::MemoryBlock bytes;

            if (! file.loadFileAsData (bytes))
                return "cannot read " + file.getFullPathName();

            if (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()) != expected.text)
                return file.getFullPathName() + " differs from its factory text: " + bytes.toString();
        }

        const auto numFiles = folder.getNumberOfChildFiles (juce::File::findFiles, "*");

        if (numFiles != (int) std::size (FactoryTexts::files))
            return "the factory folder holds " + juce::String (numFiles) + " files";

        return {};
    }
}
