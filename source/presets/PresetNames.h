#pragma once

#include <juce_core/juce_core.h>

/** The rule for preset names that become file names.

    A preset's file is its name plus ".json" inside the factory or user folder. Names
    arrive from the page and from hosts' projects, so a name must never be able to
    point anywhere else: it has to be one plain file name that stays in its folder
    and that the file system accepts.
*/
namespace PresetNames
{
    /** The extension of every preset file, in lower case. */
    inline constexpr const char* fileExtension = ".json";

    /** The longest file name, in UTF-8 bytes, that the file systems we run on accept. */
    inline constexpr size_t maximumFileNameBytes = 255;

    /** True when name + ".json" is a single plain file name inside its folder.

        Refused everywhere: the empty name, "/" and "\", the names "." and "..", control
        characters, a leading "~" (which juce::File reads as a home folder), and names
        whose file name would be longer than 255 bytes of UTF-8.
        Refused on Windows only: the reserved device names (CON, PRN, AUX, NUL, COM0-9,
        LPT0-9, with or without an extension), the characters < > : " | ? *, and a
        trailing dot or space. Elsewhere those are ordinary file names.
    */
    bool isValid (const juce::String& name);

    /** The name as it may be written into a one-line log message: control characters
        are shown as \uXXXX escapes, so that a hostile name cannot forge log lines.
    */
    juce::String forLog (const juce::String& name);
}
