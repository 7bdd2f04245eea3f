#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

//==============================================================================
/** One built-in preset: its name, its normalised parameter values and extra state.

    The map keeps its IDs in code-point order, which is the order of the members
    written into the preset's file.
*/
struct FactoryPreset
{
    juce::String name;
    std::map<juce::String, float> parameterValues;
    juce::var customState;
};

//==============================================================================
/**
    The preset library of one processor instance.

    Presets are small JSON files in <home>/Library/<plug-in name>/Presets, split into
    the sub-folders "Factory" and "User". The manager keeps no list in memory: every
    operation looks at the file system again. All of it runs on the message thread.
*/
class BrenvikPresetManager
{
public:
    BrenvikPresetManager (juce::AudioProcessorValueTreeState& apvts, const juce::String& pluginName);

    //==============================================================================
    /** The preset folder; computed at every call, never created here. */
    juce::File getPresetDirectory() const;

    /** True when the factory folder holds a regular file for this name. */
    bool isFactoryPreset (const juce::String& name) const;

    //==============================================================================
    /** The current parameter values as a preset object. */
    juce::var createPresetData() const;

    /** Sets the parameters from a preset object; false when data is not an object. */
    bool applyPresetData (const juce::var& data);

    /** Makes every record's file in the factory folder hold its text, rewriting only the
        files that do not hold it already.
    */
    void initialiseFactoryPresets (const std::vector<FactoryPreset>& presets);

    /** The text of a preset file: the object on one line, up to 15 decimals per number. */
    static juce::String toPresetFileText (const juce::var& preset);

    //==============================================================================
    /** Saves the current parameters as the user preset of this name, replacing one that exists.
        Refuses the empty name, factory names and names that PresetNames::canBeSaved refuses.
    */
    bool savePreset (const juce::String& name);

    /** Applies the preset of this name, looking in the factory folder first. Every name
        that the preset list shows leads here to its file; false when that file's content
        is no preset.
    */
    bool loadPreset (const juce::String& name);

    /** Applies a preset file from anywhere; its name without extension becomes current. */
    bool loadPresetFromFile (const juce::File& file);

    /** Deletes the user preset of this name; factory presets cannot be deleted. */
    bool deletePreset (const juce::String& name);

    //==============================================================================
    /** Factory and user preset names, each once, sorted without regard to case. Only
        names that lead back to their own regular file are listed.
    */
    juce::StringArray getPresetList() const;

    /** The name after the current one in the list, wrapping at the end. */
    juce::String getNextPresetName() const;

    /** The name before the current one in the list, wrapping at the start. */
    juce::String getPreviousPresetName() const;

    //==============================================================================
    /** The plug-in state: the parameter tree with the current preset name on its root. */
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    void restoreStateFromXml (const juce::XmlElement& xml);

    //==============================================================================
    juce::AudioProcessorValueTreeState& apvts;
    const juce::String pluginName;
    juce::String currentPresetName;

    /** Optional hooks for state beyond the parameters; nothing installs them yet. */
    std::function<juce::var()> getCustomState;
    std::function<void (const juce::var&)> setCustomState;

private:
    juce::File getFactoryFolder() const;
    juce::File getUserFolder() const;
    juce::String getNeighbourPresetName (int step) const;

    /** The names of the presets in one folder that load by that name, in the order found. */
    static juce::StringArray findPresetNames (const juce::File& folder);

    juce::ValueTree createRestorableTree (const juce::XmlElement& xml) const;

    using NameRule = bool (*) (const juce::String&);

    /** Writes "[PresetManager] " and the message to the log, control characters escaped. */
    static void log (const juce::String& message);
    static bool isUsableName (const juce::String& name, NameRule rule);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenvikPresetManager)
};
