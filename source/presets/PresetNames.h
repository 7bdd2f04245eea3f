#pragma once

#include <juce_core/juce_core.h>

/** The rules for preset names that become file names.

    A preset's file is its name plus ".json" inside the factory or user folder. Names
    arrive from the page, from hosts' projects and from files that users put into the
    folders themselves, so a name must never be able to point anywhere else: it has to
    stay one file name inside its folder, and one that the file system can hold.

    Because ".json" always follows the name, names such as ".", ".." or "~draft" are
    ordinary file names ("...json", "~draft.json"); fileIn() builds the path so that no
    part of the name is read as a path of its own.
*/
namespace PresetNames
{
    /** The extension of every preset file, in lower case. */
    inline constexpr const char* fileExtension = ".json";

    /** The longest file name that the file systems we run on accept: 255 bytes of UTF-8
        on Linux and macOS, 255 UTF-16 units on Windows.
    */
    inline constexpr size_t maximumFileNameLength = 255;

    /** True when name + ".json" is one file name in its folder that the file system can
        hold. Loading, deleting and the factory test use this rule, so every name that
        the preset list can show passes it.

        Refused everywhere: the empty name, "/" and "\", and names whose file name would
        be longer than maximumFileNameLength.
        Refused on Windows only: the characters < > : " | ? * and 1 to 31, and the
        reserved device names (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with or without an
        extension). Elsewhere those are ordinary file names.
    */
    bool canBeLookedUp (const juce::String& name);

    /** True when a preset may be saved under this name: canBeLookedUp(), and no control
        characters, which would only make the name hard to show and to type again.
    */
    bool canBeSaved (const juce::String& name);

    /** The preset file of a name in a folder: the folder's path, the separator, then
        name + ".json". Unlike juce::File::getChildFile, this never reads a leading "~" as
        a home folder or leading dots as parent folders: the name is always one child.
        Only meaningful for names that canBeLookedUp() accepts.
    */
    juce::File fileIn (const juce::File& folder, const juce::String& name);

    /** The name as it may be written into a one-line log message: control characters
        are shown as \uXXXX escapes, so that a hostile name cannot forge log lines.
    */
    juce::String forLog (const juce::String& name);
}
