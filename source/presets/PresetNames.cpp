#include "presets/PresetNames.h"

namespace PresetNames
{
    namespace
    {
        bool isControlCharacter (juce::juce_wchar c) noexcept
        {
            return c < 0x20 || (c >= 0x7f && c <= 0x9f);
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
       #endif
    }

    bool isValid (const juce::String& name)
    {
        if (name.isEmpty() || name == "." || name == "..")
            return false;

        if (name.containsAnyOf ("/\\"))
            return false;

        for (auto c : name)
            if (isControlCharacter (c))
                return false;

       #if JUCE_WINDOWS
        if (name.containsAnyOf ("<>:\"|?*") || name.endsWithChar ('.') || name.endsWithChar (' ')
             || isReservedDeviceName (name))
            return false;
       #else
        // juce::File takes a path that starts with "~" for a home folder, not a child.
        if (name.startsWithChar ('~'))
            return false;
       #endif

        return (name + fileExtension).getNumBytesAsUTF8() <= maximumFileNameBytes;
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
