#pragma once

#include <juce_core/juce_core.h>

/** Reading and writing preset files on disk.

    A preset folder is a place that users, file managers and other programs put things
    into, so the library reads only what can be read safely, and a write either lands in
    full or leaves the old file as it was.
*/
namespace PresetFiles
{
    /** True for a regular file, symbolic links followed. Nothing else is ever read as a
        preset: opening a named pipe waits for a writer that may never come, and a device
        may never end, either of which would freeze the host's message thread.
    */
    bool isRegularFile (const juce::File& file);

    /** True when the file already holds exactly the bytes that replaceWithText would
        write for this text: a regular file (links followed) of that size with those bytes.

        Nothing else is opened, and no more than that many bytes are read, so asking costs
        one small read and never blocks or writes.
    */
    bool holdsText (const juce::File& file, const juce::String& text);

    /** Replaces the target with the text, encoded as juce::File::replaceWithText encodes it
        by default (UTF-8 without a byte-order mark, line feeds as "\r\n").

        The text goes into a hidden temporary file beside the target, ".temp_<hex>.json",
        which replaces the target only once all of it is on disk. JUCE's own temporary
        file is named after the target plus "_temp" and eight hex digits, longer than the
        file system allows for the longest preset names; this one, like JUCE's, begins
        with a dot and ends in ".json", so one left behind by a crash shows in the preset
        list and can be deleted from there.

        False when anything fails (a full disk, a file-size limit, a folder that cannot be
        written): the target then stays as it was, and no temporary file is left.
    */
    bool replaceWithText (const juce::File& target, const juce::String& text);
}
