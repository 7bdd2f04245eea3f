#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points HOME at a fresh, empty folder for as long as it lives.

    The preset folder lies under the home folder, so every test that makes a
    processor uses one of these: no test may touch the real user's presets.
*/
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::createTempFile ("quivera-home"))
    {
        folder.createDirectory();

        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome.isNotEmpty())
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept       { return folder; }

    juce::File getPresetFolder() const
    {
        return folder.getChildFile ("Library").getChildFile ("Quivera").getChildFile ("Presets");
    }

private:
    juce::File folder;
    juce::String previousHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
