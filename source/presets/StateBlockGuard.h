#pragma once

#include <juce_core/juce_core.h>

/** A test that a state block is safe to hand to JUCE's XML parser.

    JUCE's XmlDocument never returns from an element whose content holds a processing
    instruction ("<?...?>") followed by text: it skips the instruction as white space,
    finds text, rolls back to the instruction and starts over, for ever. A damaged or
    crafted project would hang the host's message thread while the plug-in restores.
    The states this plug-in writes never hold "<?" beyond their XML declaration.
*/
namespace StateBlockGuard
{
    /** False when the XML text that juce::AudioProcessor::getXmlFromBinary would parse
        from this block holds "<?" anywhere after a leading XML declaration.
        Blocks that the framework refuses before parsing count as safe.
    */
    bool isSafeToParse (const void* data, int sizeInBytes);
}
