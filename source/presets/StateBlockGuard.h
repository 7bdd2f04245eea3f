#pragma once

#include <juce_core/juce_core.h>

/** A test that a state block is safe to hand to JUCE's XML parser.

    The states this plug-in writes are valid UTF-8 and hold no "<?" beyond their XML
    declaration. Blocks that break either rule come only from damage or from a crafted
    project, and JUCE's XmlDocument does not cope with them:
    - In text that is not well-formed UTF-8, a lead byte can make it step over the end
      of its text and read past the end of the string's memory (see SafeText).
    - An element whose content holds a processing instruction ("<?...?>") followed by
      text sends it into an endless loop: it skips the instruction as white space, finds
      text, rolls back to the instruction and starts over. The host's message thread
      would hang while the plug-in restores.
*/
namespace StateBlockGuard
{
    /** False when the XML text that juce::AudioProcessor::getXmlFromBinary would parse
        from this block is not well-formed UTF-8, or holds "<?" anywhere after a leading XML
        declaration. Blocks that the framework refuses before parsing count as safe.
    */
    bool isSafeToParse (const void* data, int sizeInBytes);
}
