#include "presets/PresetManager.h"

namespace
{
    /** Preset files are written on one line, with up to 15 decimals per number. */
    juce::String toPresetFileText (const juce::var& preset)
    {
        return juce::JSON::toString (preset, juce::JSON::FormatOptions {}
                                                 .withSpacing (juce::JSON::Spacing::singleLine)
                                                 .withEncoding (juce::JSON::Encoding::utf8)
                                                 .withMaxDecimalPlaces (15)
                                                 .withIndentLevel (0));
    }

    constexpr const char* presetFormatVersion = "1.0.0";
}

//==============================================================================
BrenvikPresetManager::BrenvikPresetManager (juce::AudioProcessorValueTreeState& stateToUse,
                                            const juce::String& nameOfPlugin)
    : apvts (stateToUse),
      pluginName (nameOfPlugin),
      currentPresetName ("Default")
{
}

juce::File BrenvikPresetManager::getPresetDirectory() const
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile ("Library")
               .getChildFile (pluginName)
               .getChildFile ("Presets");
}

bool BrenvikPresetManager::isFactoryPreset (const juce::String& name) const
{
    return getPresetDirectory().getChildFile ("Factory").getChildFile (name + ".json").existsAsFile();
}

//==============================================================================
juce::var BrenvikPresetManager::createPresetData() const
{
    auto* parameters = new juce::DynamicObject();

    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters->setProperty (ranged->getParameterID(), (double) ranged->getValue());

    auto* preset = new juce::DynamicObject();
    preset->setProperty ("parameters", juce::var (parameters));

    if (getCustomState)
        preset->setProperty ("customState", getCustomState());

    preset->setProperty ("version", presetFormatVersion);
    preset->setProperty ("plugin", pluginName);

    return juce::var (preset);
}

bool BrenvikPresetManager::applyPresetData (const juce::var& data)
{
    auto* preset = data.getDynamicObject();

    if (preset == nullptr)
        return false;

    if (auto* parameters = preset->getProperty ("parameters").getDynamicObject())
    {
        for (const auto& property : parameters->getProperties())
        {
            auto* parameter = apvts.getParameter (property.name.toString());

            if (parameter == nullptr)
                continue;

            const auto value = (float) (double) property.value;

            // A number that is not finite would poison the parameter and, through it, the audio.
            if (! std::isfinite (value))
                continue;

            parameter->setValueNotifyingHost (value);
        }
    }

    if (setCustomState && preset->hasProperty ("customState"))
        setCustomState (preset->getProperty ("customState"));

    return true;
}

void BrenvikPresetManager::initialiseFactoryPresets (const std::vector<FactoryPreset>& presets)
{
    const auto factoryFolder = getPresetDirectory().getChildFile ("Factory");
    factoryFolder.createDirectory();

    for (const auto& factoryPreset : presets)
    {
        auto* parameters = new juce::DynamicObject();

        for (const auto& [parameterId, value] : factoryPreset.parameterValues)
            parameters->setProperty (parameterId, (double) value);

        auto* preset = new juce::DynamicObject();
        preset->setProperty ("parameters", juce::var (parameters));

        if (! factoryPreset.customState.isVoid())
            preset->setProperty ("customState", factoryPreset.customState);

        preset->setProperty ("version", presetFormatVersion);
        preset->setProperty ("plugin", pluginName);
        preset->setProperty ("factory", true);

        // Written afresh every time, so a damaged or edited factory file heals itself.
        // A folder that cannot be written is passed over: construction must not fail.
        factoryFolder.getChildFile (factoryPreset.name + ".json")
                     .replaceWithText (toPresetFileText (juce::var (preset)));
    }

    juce::Logger::writeToLog ("[PresetManager] Factory presets initialized: " + juce::String ((int) presets.size()));
}

//==============================================================================
// Saving, loading, deleting and listing presets by name come next; until then they refuse.
bool BrenvikPresetManager::savePreset (const juce::String&)             { return false; }
bool BrenvikPresetManager::loadPreset (const juce::String&)             { return false; }
bool BrenvikPresetManager::loadPresetFromFile (const juce::File&)       { return false; }
bool BrenvikPresetManager::deletePreset (const juce::String&)           { return false; }
juce::StringArray BrenvikPresetManager::getPresetList() const           { return {}; }
juce::String BrenvikPresetManager::getNextPresetName() const            { return currentPresetName; }
juce::String BrenvikPresetManager::getPreviousPresetName() const        { return currentPresetName; }

//==============================================================================
std::unique_ptr<juce::XmlElement> BrenvikPresetManager::createStateXml() const
{
    auto xml = apvts.copyState().createXml();

    if (xml == nullptr)
        return nullptr;

    if (getCustomState)
    {
        const auto customState = getCustomState();

        if (! customState.isVoid())
            xml->createNewChildElement ("CustomState")->setAttribute ("data", juce::JSON::toString (customState));
    }

    xml->setAttribute ("currentPreset", currentPresetName);
    return xml;
}

void BrenvikPresetManager::restoreStateFromXml (const juce::XmlElement& xml)
{
    // A block of another kind keeps the parameters but still names the preset.
    if (xml.hasTagName (apvts.state.getType()))
        apvts.replaceState (juce::ValueTree::fromXml (xml));

    if (setCustomState)
    {
        if (auto* customState = xml.getChildByName ("CustomState"))
        {
            const auto data = customState->getStringAttribute ("data");

            if (data.isNotEmpty())
                setCustomState (juce::JSON::parse (data));
        }
    }

    currentPresetName = xml.getStringAttribute ("currentPreset", "Default");
}
