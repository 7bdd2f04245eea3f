// Feeds arbitrary bytes to setStateInformation, as a host does with a damaged or foreign project.
#include "FuzzSupport.h"

#include "presets/StateBlockGuard.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return initialise();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return -1;

    auto& processor = getProcessor();

    // Every input starts from the same state, so that a crash reproduces from its input alone.
    restoreState (processor, freshState());
    const auto before = saveState (processor);

    const auto yieldsXml = StateBlockGuard::isSafeToParse (data, (int) size)
                            && juce::AudioProcessor::getXmlFromBinary (data, (int) size) != nullptr;
    processor.setStateInformation (data, (int) size);

    requireSaneParameters (processor);

    const auto after = saveState (processor);

    if (! yieldsXml)
        require (after == before, "a block without XML changed the state");

    // What was saved restores to itself.
    restoreState (processor, after);
    requireSaneParameters (processor);
    require (saveState (processor) == after, "saving, restoring and saving again gave another block");

    return 0;
}
