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
}
