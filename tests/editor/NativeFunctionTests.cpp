/*
 * Calls each of the editor's native functions by name, as the page would, through the browser
 * options the editor registers. It checks the answers against the preset manager and the preset
 * files on disk. One options object is built per test from the fixture's access helper, and call
 * passes a name and an argument list on to callNativeFunction. The tests cover which names are
 * registered, how handlers treat missing, null, numeric, boolean and extra arguments, listing and
 * stepping through presets, and the version answer.
 */
#include "EditorFixture.h"
#include "common/NativeFunctionCall.h"

namespace
{
    // Every preset-manager log line begins with this prefix, so a test can tell whether a handler
    // reached the manager at all.
    const char* const presetLogPrefix = "[PresetManager] ";

    // An explicitly empty argument list, as when the page calls a function with no arguments.
    juce::Array<juce::var> noArguments()    { return {}; }
}

/** Calls the handlers exactly as the browser view would: through the options the editor registers. */
class NativeFunctions  : public EditorFixture
{
protected:
    // Answers whatever callNativeFunction returns for the handler registered under name in
    // options.
    juce::var call (const char* name, const juce::Array<juce::var>& arguments = {})
    {
        return callNativeFunction (options, name, arguments);
    }

    // Initialised after the fixture base, so access already points at the fixture's editor when
    // createBrowserOptions runs.
    juce::WebBrowserComponent::Options options = access->createBrowserOptions();
};

TEST_F (NativeFunctions, RegistersTheElevenNamesThePageCalls)
{
    juce::StringArray registered;

    for (const auto& [name, function] : options.getNativeFunctions())
    {
        registered.add (name.toString());
        EXPECT_TRUE (function != nullptr) << name.toString();
    }

    // Both lists are sorted the same way, so the comparison ignores registration order. Joining
    // them shows any missing or extra name in the failure message.
    registered.sort (false);

    juce::StringArray expected { "savePreset", "savePresetWithDialog", "loadPreset", "getPresetList",
                                 "getCurrentPreset", "selectNextPreset", "selectPreviousPreset",
                                 "deletePreset", "isFactoryPreset", "getPluginVersion", "loadPresetFromFile" };
    expected.sort (false);

    EXPECT_EQ (registered.joinIntoString (", "), expected.joinIntoString (", "));
}

TEST_F (NativeFunctions, NameTakingFunctionsAnswerFalseWithoutAnArgumentAndLogNothing)
{
    // "Default" exists as a factory preset, so a handler that wrongly fell back to
    // some name would be caught answering true.
    for (auto* name : { "savePreset", "loadPreset", "deletePreset", "isFactoryPreset" })
    {
        SCOPED_TRACE (name);
        // Each name starts from an empty log, so a line left by an earlier handler cannot be
        // blamed on this one.
        log.clear();

        const auto answer = call (name, noArguments());

        EXPECT_TRUE (answer.isBool());
        EXPECT_FALSE ((bool) answer);
        EXPECT_TRUE (log.linesStartingWith (presetLogPrefix).isEmpty()) << log.getLines().joinIntoString ("\n");
    }

    // Nothing was saved, so the user folder was never created, and the current name is still the
    // factory Default.
    EXPECT_FALSE (userFolder().exists());
    EXPECT_EQ (currentPreset(), "Default");
}

TEST_F (NativeFunctions, LoadPresetTurnsNumbersAndBooleansIntoNames)
{
    // Two user presets with different depths, so the depth read back shows which file was applied.
    writePresetWithDepth (userFolder().getChildFile ("5.json"), 0.2);
    writePresetWithDepth (userFolder().getChildFile ("1.json"), 0.4);

    EXPECT_TRUE ((bool) call ("loadPreset", { 5 }));
    EXPECT_EQ (currentPreset(), "5");
    EXPECT_NEAR (normalisedDepth(), 0.2f, 1.0e-3f);

    // A boolean true is expected to arrive as the name "1", which loads the preset written with
    // depth 0.4.
    EXPECT_TRUE ((bool) call ("loadPreset", { true }));
    EXPECT_EQ (currentPreset(), "1");
    EXPECT_NEAR (normalisedDepth(), 0.4f, 1.0e-3f);
}

TEST_F (NativeFunctions, SavePresetWithNullIsRefusedSilently)
{
    const auto answer = call ("savePreset", { juce::var() });

    EXPECT_TRUE (answer.isBool());
    EXPECT_FALSE ((bool) answer);
    EXPECT_TRUE (log.linesStartingWith (presetLogPrefix).isEmpty()) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
}

TEST_F (NativeFunctions, SavePresetUsesTheFirstArgumentAndIgnoresTheRest)
{
    // The page may pass more arguments than a handler uses. Only "Warm" becomes a file and the
    // current name.
    EXPECT_TRUE ((bool) call ("savePreset", { "Warm", "Cold" }));

    EXPECT_TRUE (userFolder().getChildFile ("Warm.json").existsAsFile());
    EXPECT_FALSE (userFolder().getChildFile ("Cold.json").exists());
    EXPECT_EQ (currentPreset(), "Warm");
}

TEST_F (NativeFunctions, IsFactoryPresetLooksForTheFactoryFile)
{
    EXPECT_TRUE ((bool) call ("isFactoryPreset", { "Default" }));
    EXPECT_FALSE ((bool) call ("isFactoryPreset", { "Not There" }));
    // With no ".json" file present, the empty name answers false.
    EXPECT_FALSE ((bool) call ("isFactoryPreset", { "" }));

    // The empty name is not refused: it names a file called ".json".
    ASSERT_TRUE (factoryFolder().getChildFile (".json").replaceWithText ("{}"));
    // Once a ".json" file exists, both the empty string and a null argument find it, so null is
    // handled here like the empty name.
    EXPECT_TRUE ((bool) call ("isFactoryPreset", { "" }));
    EXPECT_TRUE ((bool) call ("isFactoryPreset", { juce::var() }));
}

TEST_F (NativeFunctions, DeletePresetRemovesUserPresetsOnly)
{
    writePresetWithDepth (userFolder().getChildFile ("Mine.json"), 0.3);
    processor.presetManager.currentPresetName = "Mine";

    // Deleting the preset that is current moves the current name back to Default.
    EXPECT_TRUE ((bool) call ("deletePreset", { "Mine" }));
    EXPECT_FALSE (userFolder().getChildFile ("Mine.json").exists());
    EXPECT_EQ (currentPreset(), "Default");

    // Glitch is a factory preset: the call answers false, keeps the file and logs one line with
    // the manager prefix.
    EXPECT_FALSE ((bool) call ("deletePreset", { "Glitch" }));
    EXPECT_TRUE (factoryFolder().getChildFile ("Glitch.json").existsAsFile());
    EXPECT_TRUE (log.getLines().contains ("[PresetManager] Cannot delete factory preset: Glitch"))
        << log.getLines().joinIntoString ("\n");
}

TEST_F (NativeFunctions, GetPresetListAnswersAnArrayOfStringsInTheLibrarysOrder)
{
    writePresetWithDepth (userFolder().getChildFile ("my sound.json"), 0.3);

    const auto answer = call ("getPresetList");

    ASSERT_TRUE (answer.isArray());

    juce::StringArray names;

    for (const auto& name : *answer.getArray())
    {
        EXPECT_TRUE (name.isString());
        names.add (name.toString());
    }

    // The first check ties the order to the manager's own list; the second pins that order down.
    // Factory and user names are merged and sorted without regard to case, so "my sound" falls
    // between Helicopter and Slow Pulse.
    EXPECT_EQ (names.joinIntoString ("|"), processor.presetManager.getPresetList().joinIntoString ("|"));
    EXPECT_EQ (names.joinIntoString ("|").toStdString(), "Auto-Pan|Default|Fast Chop|Glitch|Helicopter|my sound|"
                                           "Slow Pulse|Subtle|Synced Sidechain|Vintage Amp|Wide Stereo");
}

TEST_F (NativeFunctions, AnEmptyLibraryGivesAnEmptyArrayAndLeavesSteppingOnTheCurrentName)
{
    // Removes the whole preset tree, so neither factory nor user presets remain.
    ASSERT_TRUE (presetFolder().deleteRecursively());

    const auto list = call ("getPresetList");

    ASSERT_TRUE (list.isArray()) << "an empty list must still reach the page as an array";
    EXPECT_EQ (list.size(), 0);

    // With nothing to step to, both directions answer the current name.
    EXPECT_EQ (call ("selectNextPreset").toString().toStdString(), "Default");
    EXPECT_EQ (call ("selectPreviousPreset").toString().toStdString(), "Default");
}

TEST_F (NativeFunctions, SteppingNamesAPresetWithoutLoadingIt)
{
    const auto depthBefore = normalisedDepth();

    // From Default the next name is Fast Chop. A second call gives Fast Chop again, because
    // stepping does not change the current name, and stepping back from Default gives Auto-Pan.
    EXPECT_EQ (call ("selectNextPreset").toString().toStdString(), "Fast Chop");
    EXPECT_EQ (call ("selectNextPreset").toString().toStdString(), "Fast Chop");
    EXPECT_EQ (call ("selectPreviousPreset").toString().toStdString(), "Auto-Pan");

    EXPECT_EQ (currentPreset(), "Default");
    EXPECT_EQ (normalisedDepth(), depthBefore);
}

TEST_F (NativeFunctions, GetCurrentPresetReadsTheNameAtTheMomentOfTheCall)
{
    EXPECT_EQ (call ("getCurrentPreset").toString().toStdString(), "Default");

    // The name is set directly on the manager. The next call must report it, so the handler reads
    // the manager on every call.
    processor.presetManager.currentPresetName = "Restored From A Project";
    const auto answer = call ("getCurrentPreset");

    EXPECT_TRUE (answer.isString());
    EXPECT_EQ (answer.toString().toStdString(), "Restored From A Project");
}

TEST_F (NativeFunctions, GetPluginVersionAnswersTheVersionWhateverItIsGiven)
{
    // An empty list, a number, two strings and a null: none of them changes the answer.
    const juce::Array<juce::var> argumentLists[] = { {}, { 5 }, { "a", "b" }, { juce::var() } };

    for (const auto& arguments : argumentLists)
    {
        const auto answer = call ("getPluginVersion", arguments);
        EXPECT_TRUE (answer.isString());
        EXPECT_EQ (answer.toString().toStdString(), "1.4.7");
    }
}
