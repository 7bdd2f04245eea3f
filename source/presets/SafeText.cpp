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

    juce::String decode (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
            return {};

        const auto* bytes = static_cast<const char*> (data);

        // UTF-16 is read unit by unit, with no lead bytes to trust.
        const auto isUtf16 = numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                                || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));

        if (! isUtf16)
        {
            const auto bomSize = (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes)) ? 3u : 0u;

            if (! isWellFormedUtf8 (bytes + bomSize, numBytes - bomSize))
                return {};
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
