// Feeds arbitrary preset file contents through the JSON parser into applyPresetData,
// as loading a damaged or hostile preset file does.
#include "FuzzSupport.h"

#include "presets/SafeText.h"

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
    auto& presets = processor.presetManager;
    restoreState (processor, freshState());

    // Decoded as a preset file is when it is read from disk: never into text whose bytes
    // JUCE's UTF-8 readers would get out of step with, and step past the end of.
    const auto text = SafeText::decode (data, size);
    require (SafeText::isInStepForJuceReaders (text.toRawUTF8(), text.getNumBytesAsUTF8()),
             "decoded text holds a byte sequence that JUCE's readers would misread");

    const auto parsed = SafeText::parseJson (text);

    const auto nameBefore = presets.currentPresetName;
    const auto stateBefore = saveState (processor);
    const auto applied = presets.applyPresetData (parsed);

    require (applied == (parsed.getDynamicObject() != nullptr), "applyPresetData answered other than for an object");
    require (presets.currentPresetName == nameBefore, "applyPresetData changed the preset name");

    if (! applied)
        require (saveState (processor) == stateBefore, "a refused preset changed the parameters");

    requireSaneParameters (processor);

    // The preset as it would now be saved reads back to the same parameter values.
    const auto savedText = BrenvikPresetManager::toPresetFileText (presets.createPresetData());
    const auto stateAfter = saveState (processor);

    restoreState (processor, freshState());
    require (presets.applyPresetData (juce::JSON::parse (savedText)), "a saved preset did not parse back");
    require (saveState (processor) == stateAfter, "a saved preset did not load back to the same values");

    return 0;
}
