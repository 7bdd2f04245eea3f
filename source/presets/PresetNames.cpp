#include "presets/PresetNames.h"

namespace PresetNames
{
    namespace
    {
        bool isControlCharacter (juce::juce_wchar c) noexcept
        {
            return c < 0x20 || (c >= 0x7f && c <= 0x9f);
        }

        /** The length that the file system's limit counts. */
        size_t lengthOfFileName (const juce::String& fileName)
        {
           #if JUCE_WINDOWS
            return juce::CharPointer_UTF16::getBytesRequiredFor (fileName.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType);
           #else
            return fileName.getNumBytesAsUTF8();
           #endif
        }

       #if JUCE_WINDOWS
        /** Windows maps these names to devices in every folder, whatever follows the
            first dot, and it ignores blanks before that dot.
        */
        bool isReservedDeviceName (const juce::String& name)
        {
            const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

            if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
                return true;

            if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
            {
                const auto digit = stem[3];
                return juce::CharacterFunctions::isDigit (digit)
                        || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;    // superscript one, two, three
            }

            return false;
        }

        /** What NTFS and FAT refuse in a file name. A trailing dot or blank would be
            dropped too, but ".json" always follows the name.
        */
        bool windowsRefuses (const juce::String& name)
        {
            for (auto c : name)
                if (c >= 1 && c <= 31)
                    return true;

            return name.containsAnyOf ("<>:\"|?*") || isReservedDeviceName (name);
        }
       #endif
    }

    bool canBeLookedUp (const juce::String& name)
    {
        if (name.isEmpty() || name.containsAnyOf ("/\\"))
            return false;

       #if JUCE_WINDOWS
        if (windowsRefuses (name))
            return false;
       #endif

        return lengthOfFileName (name + fileExtension) <= maximumFileNameLength;
    }

    bool canBeSaved (const juce::String& name)
    {
        if (! canBeLookedUp (name))
            return false;

        for (auto c : name)
            if (isControlCharacter (c))
                return false;

        return true;
    }

    juce::File fileIn (const juce::File& folder, const juce::String& name)
    {
        return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name + fileExtension);
    }

    juce::String forLog (const juce::String& name)
    {
        // Collected in a stream: appending to a juce::String character by character measures
        // the whole string at every step, which takes minutes for a name of a few megabytes.
        juce::MemoryOutputStream result (name.getNumBytesAsUTF8());

        for (auto c : name)
        {
            if (isControlCharacter (c))
                result << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
            else
                result.appendUTF8Char (c);
        }

        return result.toUTF8();
    }
}
