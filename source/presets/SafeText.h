#pragma once

#include <juce_core/juce_core.h>

/** Text from outside (preset files, state blocks) checked before JUCE's parsers see it.

    JUCE walks UTF-8 by its lead bytes. Its own validity test looks at the lead byte and
    the range of the whole sequence, not at each continuation byte, so text such as the
    bytes E5 90 FF passes; its readers then stop early at the byte that is no
    continuation byte, step on from it as from a lead byte, and can read past the end of
    the string's memory. Preset files are therefore decoded as JUCE decodes them except
    for exactly such text; state text must be well-formed UTF-8 (see StateBlockGuard).
*/
namespace SafeText
{
    /** True when the bytes are well-formed UTF-8: every sequence complete, every
        continuation byte of the form 10xxxxxx, no overlong forms, no surrogates and
        nothing above U+10FFFF. Zero bytes count as characters.
    */
    bool isWellFormedUtf8 (const void* data, size_t numBytes);

    /** True when JUCE's UTF-8 readers stay in step with these bytes: every byte that a
        lead byte claims for its sequence, as juce::CharPointer_UTF8 counts them (one
        for C0 to DF, two for E0 to EF, three from F0 up), is there and is a continuation
        byte (10xxxxxx). The readers end at the first zero byte, so nothing after it counts.
    */
    bool isInStepForJuceReaders (const void* data, size_t numBytes);

    /** A file's bytes as text, decoded as juce::File::loadFileAsString decodes them:
        UTF-16 after its byte-order mark; otherwise UTF-8, with or without its byte-order
        mark, when JUCE's UTF-8 test passes, and 8-bit text (Windows-1252) when it fails.
        Only where JUCE's test passes bytes that its readers would not stay in step with
        (isInStepForJuceReaders) is the text read as 8-bit text too, as it would be if
        JUCE's test had caught it.
    */
    juce::String decode (const void* data, size_t numBytes);

    /** The file's text as decode() gives it; empty when it cannot be read. */
    juce::String loadFile (const juce::File& file);

    //==============================================================================
    /** The deepest nesting of arrays and objects that parseJson() lets through. A preset
        file has two levels.
    */
    inline constexpr int maximumJsonDepth = 256;

    /** False when JUCE's JSON parser would nest deeper than maximumDepth in this text.
        It recurses once per level, so a file of a few ten thousand "[" runs it out of
        stack. Brackets inside strings do not count; what follows the first complete
        value is never parsed and does not count either.
    */
    bool isWithinJsonDepth (const juce::String& text, int maximumDepth = maximumJsonDepth);

    /** juce::JSON::parse of the text, or a void value, as for text that is not JSON,
        when the text nests deeper than maximumJsonDepth.
    */
    juce::var parseJson (const juce::String& text);
}
