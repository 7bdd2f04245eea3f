#include "presets/PresetFiles.h"

#include "presets/PresetNames.h"

#include <filesystem>
#include <system_error>

namespace PresetFiles
{
    namespace
    {
        /** The bytes that juce::File::replaceWithText writes for this text with its defaults. */
        juce::MemoryBlock encode (const juce::String& text)
        {
            juce::MemoryOutputStream bytes;
            bytes.writeText (text, false, false, "\r\n");
            return bytes.getMemoryBlock();
        }

        /** Writes the bytes into a file that does not exist yet, and tells whether all of
            them reached the disk.

            A juce::FileOutputStream collects what it is given in a buffer that it writes
            out only when flushed or destroyed, and nobody reads the error of a write made
            by its destructor. Its status reports a write that failed, but not one that the
            system cut short (a file-size limit reached half-way): hence the flush, the
            status and, once the file is closed, its size.
        */
        bool writeInFull (const juce::File& file, const juce::MemoryBlock& bytes)
        {
            {
                juce::FileOutputStream stream (file);

                if (! (stream.openedOk() && stream.write (bytes.getData(), bytes.getSize())))
                    return false;

                stream.flush();

                if (stream.getStatus().failed())
                    return false;
            }

            return file.getSize() == (juce::int64) bytes.getSize();
        }
    }

    bool isRegularFile (const juce::File& file)
    {
        std::error_code error;
        return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    }

    bool holdsText (const juce::File& file, const juce::String& text)
    {
        const auto expected = encode (text);

        // The size first: a file of another size cannot hold the text, and needs no reading.
        if (! isRegularFile (file) || file.getSize() != (juce::int64) expected.getSize())
            return false;

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return false;

        juce::MemoryBlock actual (expected.getSize());
        const auto numBytes = (int) actual.getSize();

        return stream.read (actual.getData(), numBytes) == numBytes && actual == expected;
    }

    bool replaceWithText (const juce::File& target, const juce::String& text)
    {
        const auto temporaryName = ".temp_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        const juce::TemporaryFile temporary (target, target.getParentDirectory()
                                                           .getNonexistentChildFile (temporaryName, PresetNames::fileExtension, false));

        // The temporary file deletes itself when it goes, whatever became of it.
        return writeInFull (temporary.getFile(), encode (text)) && temporary.overwriteTargetFileWithTemporary();
    }
}
