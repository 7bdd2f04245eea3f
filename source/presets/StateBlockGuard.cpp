/*
 * Both functions read a block framed as copyXmlToBinary frames it: a magic word, a little-endian
 * length at offset 4, then text from offset 8. isSafeToParse screens that text for what hangs or
 * crashes XmlDocument, while isCutShort spots a block truncated inside an opening tag.
 */
#include "presets/StateBlockGuard.h"

#include "presets/SafeText.h"

namespace StateBlockGuard
{
    bool isSafeToParse (const void* data, int sizeInBytes)
    {
        // The same framing as juce::AudioProcessor::copyXmlToBinary: magic, length, text.
        constexpr juce::uint32 magic = 0x21324356;

        // Blocks without the header are refused by the framework before parsing, so they pass
        // here.
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return true;

        const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);

        if (length <= 0)
            return true;

        const auto* textStart = static_cast<const char*> (data) + 8;
        // Only the bytes actually present count: 20 bytes with a length of 100 gives 12.
        const auto textSize = juce::jmin (sizeInBytes - 8, length);

        if (! SafeText::isWellFormedUtf8 (textStart, (size_t) textSize))
            return false;

        const auto text = juce::String::fromUTF8 (textStart, textSize);

        auto rest = text.trimStart();

        // Only one leading declaration is skipped, so any later "<?" is refused.
        if (rest.startsWith ("<?"))
            rest = rest.fromFirstOccurrenceOf ("?>", false, false);

        if (rest.contains ("<?") || rest.containsIgnoreCase ("<!DOCTYPE"))
            return false;

        // Every level of nesting needs a "<" of its own, so this bounds the parser's depth.
        auto numberOfTags = 0;

        for (auto c : rest)
            if (c == '<' && ++numberOfTags > maximumNumberOfTags)
                return false;

        return true;
    }

    bool isCutShort (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 magic = 0x21324356;

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return false;

        const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);

        // A block holding at least its stated length is not cut short.
        if (length <= 0 || sizeInBytes - 8 >= length)
            return false;

        const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, sizeInBytes - 8);
        // Text such as <PRESET name="Wa ends without '>' and is therefore reported.
        return ! text.trimEnd().endsWithChar ('>');
    }
}
