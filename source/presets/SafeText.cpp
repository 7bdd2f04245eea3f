#include "presets/SafeText.h"

namespace SafeText
{
    bool isWellFormedUtf8 (const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t i = 0; i < numBytes;)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t numExtraBytes = 0;
            juce::uint32 smallestCodePoint = 0;

            if (lead >= 0xc2 && lead <= 0xdf)       { numExtraBytes = 1; smallestCodePoint = 0x80; }
            else if (lead >= 0xe0 && lead <= 0xef)  { numExtraBytes = 2; smallestCodePoint = 0x800; }
            else if (lead >= 0xf0 && lead <= 0xf4)  { numExtraBytes = 3; smallestCodePoint = 0x10000; }
            else                                    return false;

            if (numBytes - i <= numExtraBytes)
                return false;

            auto codePoint = (juce::uint32) (lead & (0x3f >> numExtraBytes));

            for (size_t k = 1; k <= numExtraBytes; ++k)
            {
                const auto continuation = bytes[i + k];

                if ((continuation & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (continuation & 0x3f);
            }

            if (codePoint < smallestCodePoint || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += numExtraBytes + 1;
        }

        return true;
    }

    bool isInStepForJuceReaders (const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t i = 0; i < numBytes;)
        {
            const auto lead = bytes[i];

            if (lead == 0)
                return true;

            // As juce::CharPointer_UTF8 steps: a byte below C0 stands alone.
            const size_t numClaimed = lead < 0xc0 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;

            if (numBytes - i <= numClaimed)
                return false;

            for (size_t k = 1; k <= numClaimed; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += numClaimed + 1;
        }

        return true;
    }

    namespace
    {
        /** As JUCE reads text that is not UTF-8: one character per byte. */
        juce::String fromWindows1252 (const char* bytes, size_t numBytes)
        {
            juce::HeapBlock<juce::juce_wchar> characters (numBytes + 1);

            for (size_t i = 0; i < numBytes; ++i)
                characters[i] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) bytes[i]);

            characters[numBytes] = 0;
            return juce::String (juce::CharPointer_UTF32 (characters));
        }
    }

    juce::String decode (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
            return {};

        const auto* bytes = static_cast<const char*> (data);

        // UTF-16 is read unit by unit, and a single byte as one character: no lead bytes to trust.
        const auto isUtf16 = numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                                || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));

        if (! isUtf16 && numBytes >= 2)
        {
            const auto bomSize = (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes)) ? 3u : 0u;
            const auto* text = bytes + bomSize;
            const auto textSize = numBytes - bomSize;

            // A byte-order mark and nothing after it: JUCE would look at the byte behind the
            // end to see that the text is empty.
            if (textSize == 0)
                return {};

            // The one case where JUCE would take the text for UTF-8 and then misread it.
            if (juce::CharPointer_UTF8::isValidString (text, (int) textSize) && ! isInStepForJuceReaders (text, textSize))
                return fromWindows1252 (text, textSize);
        }

        return juce::String::createStringFromData (data, (int) numBytes);
    }

    juce::String loadFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return {};

        return decode (bytes.getData(), bytes.getSize());
    }

    //==============================================================================
    bool isWithinJsonDepth (const juce::String& text, int maximumDepth)
    {
        // Strings start at either quote and end at the same one, a backslash escaping the
        // next character, as in JUCE's parser. Where a quote could not start a string the
        // parser stops with an error, so reading it as a string start never hides a level.
        auto depth = 0;
        juce::juce_wchar quote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (quote != 0)
            {
                if (c == '\\')
                {
                    if (p.isEmpty())
                        break;

                    ++p;
                }
                else if (c == quote)
                {
                    quote = 0;
                }

                continue;
            }

            if (c == '"' || c == '\'')
                quote = c;
            else if ((c == '[' || c == '{') && ++depth > maximumDepth)
                return false;
            else if ((c == ']' || c == '}') && --depth <= 0)
                return true;    // the first value is complete, or the parser has already failed
        }

        return true;
    }

    juce::var parseJson (const juce::String& text)
    {
        return isWithinJsonDepth (text) ? juce::JSON::parse (text) : juce::var();
    }
}
