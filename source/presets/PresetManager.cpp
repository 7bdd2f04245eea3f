#include "presets/PresetManager.h"

#include "presets/PresetFiles.h"
#include "presets/PresetNames.h"
#include "presets/SafeText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    constexpr const char* presetFormatVersion = "1.0.0";

    /** A preset object with its members in file order; extra members go after these. */
    juce::DynamicObject::Ptr createPresetObject (juce::DynamicObject::Ptr parameters,
                                                 const std::optional<juce::var>& customState,
                                                 const juce::String& pluginName)
    {
        juce::DynamicObject::Ptr preset (new juce::DynamicObject());
        preset->setProperty ("parameters", juce::var (parameters.get()));

        if (customState.has_value())
            preset->setProperty ("customState", *customState);

        preset->setProperty ("version", presetFormatVersion);
        preset->setProperty ("plugin", pluginName);
        return preset;
    }
}

juce::String BrenvikPresetManager::toPresetFileText (const juce::var& preset)
{
    return juce::JSON::toString (preset, juce::JSON::FormatOptions {}
                                             .withSpacing (juce::JSON::Spacing::singleLine)
                                             .withEncoding (juce::JSON::Encoding::utf8)
                                             .withMaxDecimalPlaces (15)
                                             .withIndentLevel (0));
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
    // The empty name is looked up like any other, as a file named ".json"; a name that no
    // file in the factory folder can have is never a factory preset.
    if (name.isNotEmpty() && ! PresetNames::canBeLookedUp (name))
        return false;

    return PresetFiles::isRegularFile (PresetNames::fileIn (getFactoryFolder(), name));
}

//==============================================================================
juce::var BrenvikPresetManager::createPresetData() const
{
    juce::DynamicObject::Ptr parameters (new juce::DynamicObject());

    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters->setProperty (ranged->getParameterID(), (double) ranged->getValue());

    const auto customState = getCustomState ? std::optional<juce::var> (getCustomState()) : std::nullopt;

    return juce::var (createPresetObject (parameters, customState, pluginName).get());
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

            const auto value = (double) property.value;

            // A value that is no finite single-precision number would poison the parameter
            // and, through it, the audio: it is skipped. NaN fails this test as well.
            if (! (std::abs (value) <= (double) std::numeric_limits<float>::max()))
                continue;

            // Normalised values are 0 to 1 for the framework and the host. The float and
            // choice parameters clamp by themselves; a switch would keep and report 2 as is.
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) value));
        }
    }

    if (setCustomState && preset->hasProperty ("customState"))
        setCustomState (preset->getProperty ("customState"));

    return true;
}

void BrenvikPresetManager::initialiseFactoryPresets (const std::vector<FactoryPreset>& presets)
{
    const auto factoryFolder = getFactoryFolder();
    factoryFolder.createDirectory();

    for (const auto& factoryPreset : presets)
    {
        juce::DynamicObject::Ptr parameters (new juce::DynamicObject());

        for (const auto& [parameterId, value] : factoryPreset.parameterValues)
            parameters->setProperty (parameterId, (double) value);

        const auto customState = factoryPreset.customState.isVoid() ? std::nullopt
                                                                    : std::optional<juce::var> (factoryPreset.customState);

        auto preset = createPresetObject (parameters, customState, pluginName);
        preset->setProperty ("factory", true);

        // Compared at every construction and rewritten when it differs, so that a damaged or
        // edited factory file heals itself, while an intact one costs a read instead of a
        // write and a flush to disk, which every instance a host makes would wait for.
        // A file that cannot be written keeps what it held: construction must not fail.
        const auto file = PresetNames::fileIn (factoryFolder, factoryPreset.name);
        const auto text = toPresetFileText (juce::var (preset));

        if (! PresetFiles::holdsText (file, text))
            PresetFiles::replaceWithText (file, text);
    }

    log ("Factory presets initialized: " + juce::String ((int) presets.size()));
}

//==============================================================================
bool BrenvikPresetManager::savePreset (const juce::String& name)
{
    if (! isUsableName (name, PresetNames::canBeSaved))
        return false;

    if (isFactoryPreset (name))
    {
        log ("Cannot overwrite factory preset: " + name);
        return false;
    }

    const auto userFolder = getUserFolder();
    userFolder.createDirectory();

    if (! PresetFiles::replaceWithText (PresetNames::fileIn (userFolder, name), toPresetFileText (createPresetData())))
        return false;

    currentPresetName = name;
    log ("Preset saved: " + name);
    return true;
}

bool BrenvikPresetManager::loadPreset (const juce::String& name)
{
    if (! isUsableName (name, PresetNames::canBeLookedUp))
        return false;

    // A factory preset wins over a user file of the same name. What is no regular file
    // (a pipe, a device, a dangling link) is no preset, and reading it could block.
    auto file = PresetNames::fileIn (getFactoryFolder(), name);

    if (! PresetFiles::isRegularFile (file))
        file = PresetNames::fileIn (getUserFolder(), name);

    if (! PresetFiles::isRegularFile (file))
    {
        log ("Preset not found: " + name);
        return false;
    }

    // Read and parsed as loadFileAsString and JSON::parse would, except that text which
    // JUCE would take for UTF-8 and then misread, past its end, is read as 8-bit text, and
    // text nested deep enough to run the parser out of stack counts as unreadable (SafeText).
    if (! applyPresetData (SafeText::parseJson (SafeText::loadFile (file))))
        return false;

    // The caller's spelling becomes current, even where the file system ignores case.
    currentPresetName = name;
    log ("Preset loaded: " + name);
    return true;
}

bool BrenvikPresetManager::loadPresetFromFile (const juce::File& file)
{
    // The user picked this file in a dialog, so it may lie anywhere; but only a regular
    // file is read, as in loadPreset.
    if (! PresetFiles::isRegularFile (file))
    {
        log ("File not found: " + file.getFullPathName());
        return false;
    }

    if (! applyPresetData (SafeText::parseJson (SafeText::loadFile (file))))      // as in loadPreset
    {
        log ("Failed to parse preset file: " + file.getFullPathName());
        return false;
    }

    currentPresetName = file.getFileNameWithoutExtension();
    log ("Preset loaded from file: " + file.getFullPathName());
    return true;
}

bool BrenvikPresetManager::deletePreset (const juce::String& name)
{
    if (! isUsableName (name, PresetNames::canBeLookedUp))
        return false;

    if (isFactoryPreset (name))
    {
        log ("Cannot delete factory preset: " + name);
        return false;
    }

    const auto file = PresetNames::fileIn (getUserFolder(), name);

    if (! (file.existsAsFile() && file.deleteFile()))
        return false;

    // Only the label falls back: the parameters keep the deleted preset's values.
    if (currentPresetName == name)
        currentPresetName = "Default";

    return true;
}

//==============================================================================
juce::StringArray BrenvikPresetManager::getPresetList() const
{
    juce::StringArray names;

    names.addArray (findPresetNames (getFactoryFolder()));

    for (const auto& name : findPresetNames (getUserFolder()))
        if (! names.contains (name))
            names.add (name);

    names.sort (true);
    return names;
}

juce::StringArray BrenvikPresetManager::findPresetNames (const juce::File& folder)
{
    juce::StringArray names;

    if (! folder.isDirectory())
        return names;

    // Hidden files are listed on purpose, leftover temporary files of an interrupted save included.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        // Listed only when loading the name reads this very file: a regular file whose name
        // can be looked up and leads back to it. So loading, stepping to and deleting every
        // listed name finds its file; whether the content parses is the file's own matter.
        // Left out: ".json" (the empty name), names with a backslash or that are not valid
        // UTF-8, dangling links, pipes, sockets and devices.
        const auto name = file.getFileNameWithoutExtension();

        if (PresetNames::canBeLookedUp (name) && PresetNames::fileIn (folder, name) == file
             && PresetFiles::isRegularFile (file))
            names.add (name);
    }

    return names;
}

juce::String BrenvikPresetManager::getNextPresetName() const
{
    return getNeighbourPresetName (1);
}

juce::String BrenvikPresetManager::getPreviousPresetName() const
{
    return getNeighbourPresetName (-1);
}

juce::String BrenvikPresetManager::getNeighbourPresetName (int step) const
{
    const auto names = getPresetList();
    const auto numNames = names.size();

    if (numNames == 0)
        return currentPresetName;

    const auto index = names.indexOf (currentPresetName);

    // A name that is not listed, in this exact spelling, starts again at the top in either direction.
    if (index < 0)
        return names[0];

    return names[(index + step + numNames) % numNames];
}

//==============================================================================
juce::File BrenvikPresetManager::getFactoryFolder() const
{
    return getPresetDirectory().getChildFile ("Factory");
}

juce::File BrenvikPresetManager::getUserFolder() const
{
    return getPresetDirectory().getChildFile ("User");
}

void BrenvikPresetManager::log (const juce::String& message)
{
    // Names and paths come from outside: with control characters escaped, each message
    // stays one line, and no name can forge another.
    juce::Logger::writeToLog ("[PresetManager] " + PresetNames::forLog (message));
}

bool BrenvikPresetManager::isUsableName (const juce::String& name, NameRule rule)
{
    // The empty name is refused without a word.
    if (name.isEmpty())
        return false;

    if (rule (name))
        return true;

    log ("Invalid preset name: " + name);
    return false;
}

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
            xml->createNewChildElement ("CustomState")->setAttribute ("data", juce::JSON::toString (customState, juce::JSON::FormatOptions {}));
    }

    xml->setAttribute ("currentPreset", currentPresetName);
    return xml;
}

namespace
{
    /** JUCE's XML parser keeps an attribute that an element repeats, and ValueTree::fromXml
        keeps both as properties. The parameters read the first, but the next saved state
        would hold the last: the project would then restore another sound than it played.
        Keeping only the first makes the saved state what the parameters use.
    */
    void keepFirstOfRepeatedProperties (juce::ValueTree tree)
    {
        juce::NamedValueSet firstValues;
        auto anyRepeated = false;

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            if (firstValues.contains (name))
                anyRepeated = true;
            else
                firstValues.set (name, tree.getProperty (name));     // the first of its name
        }

        if (anyRepeated)
        {
            tree.removeAllProperties (nullptr);

            for (const auto& property : firstValues)
                tree.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : tree)
            keepFirstOfRepeatedProperties (child);
    }
}

/** Readies a restored parameter tree, so that the parameter state takes from it only
    what it can use, and the next saved state holds what the parameters then hold. Of a
    repeated attribute only the first counts. Where the parameter state would take
    something unusable, the parameter keeps its present value instead:
    - a "value" that is no number (NaN) would reach the engine as it is and silence the
      audio for good; the child gets the present value.
    - a parameter without a child of its own would be reset to its default; it gets a new
      child holding its present value, after the restored children.
*/
juce::ValueTree BrenvikPresetManager::createRestorableTree (const juce::XmlElement& xml) const
{
    auto tree = juce::ValueTree::fromXml (xml);
    keepFirstOfRepeatedProperties (tree);

    const auto presentValueOf = [this] (const juce::String& parameterId)
    {
        return (double) apvts.getRawParameterValue (parameterId)->load();
    };

    // The parameter state connects a parameter to every child whose "id" is its ID, whatever the child's type.
    for (auto child : tree)
    {
        const auto parameterId = child.getProperty ("id").toString();

        if (apvts.getParameter (parameterId) != nullptr && child.hasProperty ("value")
             && std::isnan ((float) child.getProperty ("value")))
            child.setProperty ("value", presentValueOf (parameterId), nullptr);
    }

    juce::StringArray missingIds;

    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (apvts.getParameter (ranged->getParameterID()) == ranged
                 && ! tree.getChildWithProperty ("id", ranged->getParameterID()).isValid())
                missingIds.add (ranged->getParameterID());

    // In the order in which the parameter state itself would add them.
    missingIds.sort (false);

    for (const auto& parameterId : missingIds)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", parameterId, nullptr);
        child.setProperty ("value", presentValueOf (parameterId), nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void BrenvikPresetManager::restoreStateFromXml (const juce::XmlElement& xml)
{
    // A block of another kind keeps the parameters but still names the preset. The tag is
    // compared ignoring case, and a tag that differs in case is kept for later saves.
    if (xml.getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        apvts.replaceState (createRestorableTree (xml));

    if (setCustomState)
    {
        if (auto* customState = xml.getChildByName ("CustomState"))
        {
            const auto data = customState->getStringAttribute ("data");

            if (data.isNotEmpty())
                setCustomState (SafeText::parseJson (data));
        }
    }

    currentPresetName = xml.getStringAttribute ("currentPreset", "Default");
}
