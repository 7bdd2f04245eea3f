#pragma once

#include <juce_core/juce_core.h>

/** A test that a state block is safe to hand to JUCE's XML parser.

    The states this plug-in writes are well-formed UTF-8 of a handful of elements, with
    no document type and no "<?" beyond their XML declaration. Blocks that break one of
    these rules come only from damage or from a crafted project, and JUCE's XmlDocument
    does not cope with them; the host would hang or crash while the plug-in restores:
    - In text that is not well-formed UTF-8, a lead byte can make it step over the end
      of its text and read past the end of the string's memory (see SafeText).
    - An element whose content holds a processing instruction ("<?...?>") followed by
      text sends it into an endless loop: it skips the instruction as white space, finds
      text, rolls back to the instruction and starts over.
    - A document type may declare an entity that refers to itself; expanding it recurses
      until the stack runs out.
    - Elements nested deeply enough exhaust the stack as well, since every level is a
      recursive call (a few tens of kilobytes of "<a>" do it on a 1 MB stack).
*/
namespace StateBlockGuard
{
    /** The most elements, counted as "<" characters, that a state block may hold.
        A state of this plug-in holds eight.
    */
    inline constexpr int maximumNumberOfTags = 512;

    /** False when the XML text that juce::AudioProcessor::getXmlFromBinary would parse
        from this block is not well-formed UTF-8, holds "<?" anywhere after a leading XML
        declaration, holds a document type ("<!DOCTYPE"), or holds more "<" characters
        than maximumNumberOfTags. Blocks that the framework refuses before parsing count
        as safe.
    */
    bool isSafeToParse (const void* data, int sizeInBytes);

    /** True when the block is shorter than its length word says and the text it holds
        stops before a closing '>': a state cut off inside an element's opening tag.

        JUCE's XML parser takes such a fragment for a whole element, attribute values cut
        off and all (it reports a missing closing tag only for elements that have begun
        their content), so a damaged block would rename the current preset to a piece of
        its name, or to "Default", although it holds no state at all.
    */
    bool isCutShort (const void* data, int sizeInBytes);
}
