#include "ResourceRequests.h"

#include "editor/WebResources.h"

namespace
{
    using Resource = juce::WebBrowserComponent::Resource;

    juce::CriticalSection lock;
    juce::StringArray requests;
}

// The linker sends the editor's calls of WebResources::find here (-Wl,--wrap), and
// the real function stays reachable under the __real_ name.
std::optional<Resource> realFind (const juce::String&)    __asm__ ("__real__ZN12WebResources4findERKN4juce6StringE");
std::optional<Resource> recordingFind (const juce::String&) __asm__ ("__wrap__ZN12WebResources4findERKN4juce6StringE");

std::optional<Resource> recordingFind (const juce::String& path)
{
    {
        const juce::ScopedLock sl (lock);
        requests.add (path);
    }

    return realFind (path);
}

namespace ResourceRequests
{
    juce::StringArray get()
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        requests.clear();
    }
}
