/*
 * Exercises the completion handlers of the save and load dialogs without opening a dialog. close
 * hands a list of chosen files straight to the callback the editor exposes, and records how often
 * and with what value the completion ran. expectAnswer then requires exactly one answer: an object
 * with a bool "success" followed by a string "name". The tests cover cancelling, how a saved name
 * comes from the chosen file, refusing factory names, overwriting user presets, and loading files
 * from outside the preset folder.
 */
#include "EditorFixture.h"

/** The dialogs' callbacks, handed the files a dialog would return. */
class PresetDialogs  : public EditorFixture
{
protected:
    // Counts completions as well as keeping the last value, so a callback that answers twice or
    // never is caught.
    struct Answer
    {
        int count = 0;
        juce::var value;
    };

    enum class Dialog { save, load };

    Answer close (Dialog dialog, const juce::Array<juce::File>& chosen)
    {
        Answer answer;
        // The completion must run before the callback returns, because answer is returned, and
        // goes out of scope, straight afterwards.
        auto completion = [&answer] (juce::var value) { ++answer.count; answer.value = value; };

        if (dialog == Dialog::save)
            access->saveDialogCallback (chosen, completion);
        else
            access->loadDialogCallback (chosen, completion);

        return answer;
    }

    /** Checks the answer's shape: an object with "success" and then "name", both always there. */
    static void expectAnswer (const Answer& answer, bool success, const juce::String& name)
    {
        ASSERT_EQ (answer.count, 1) << "a closed dialog must answer exactly once";

        auto* object = answer.value.getDynamicObject();
        ASSERT_NE (object, nullptr);

        const auto& properties = object->getProperties();
        // Exactly two properties in this order, so neither a missing nor an extra field passes.
        ASSERT_EQ (properties.size(), 2);
        EXPECT_EQ (properties.getName (0).toString().toStdString(), "success");
        EXPECT_EQ (properties.getName (1).toString().toStdString(), "name");

        EXPECT_TRUE (properties["success"].isBool());
        EXPECT_EQ ((bool) properties["success"], success);
        EXPECT_TRUE (properties["name"].isString());
        EXPECT_EQ (properties["name"].toString().toStdString(), name.toStdString());
    }

    juce::StringArray userFiles() const
    {
        juce::StringArray names;

        for (const auto& file : userFolder().findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());

        // Sorted without regard to case, so the joined names compare the same whatever order the
        // directory listing gave.
        names.sort (true);
        return names;
    }

    /** A folder outside the preset folder, where the user may point a dialog. */
    juce::File elsewhere() const
    {
        // A Desktop folder under the fixture's home, created on demand, so a chosen file can sit
        // outside the preset folder.
        auto folder = home.getFolder().getChildFile ("Desktop");
        folder.createDirectory();
        return folder;
    }
};

TEST_F (PresetDialogs, CancellingEitherDialogAnswersFalseWithAnEmptyName)
{
    for (auto dialog : { Dialog::save, Dialog::load })
        expectAnswer (close (dialog, {}), false, {});

    EXPECT_FALSE (userFolder().exists());
    EXPECT_EQ (currentPreset(), "Default");
    // A cancel logs nothing at all, not even a preset-manager line.
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}

TEST_F (PresetDialogs, SaveKeepsOnlyTheTypedNameAndAlwaysWritesIntoTheUserFolder)
{
    struct Case
    {
        const char* chosenFileName;
        const char* savedName;
        const char* userFile;
    };

    // The saved name is the chosen file name without its last extension, whatever that extension
    // was. "a.b.json" keeps "a.b", while ".json" has no extension to drop, so it is saved as
    // ".json.json".
    const Case cases[] =
    {
        { "Warm Pad.txt", "Warm Pad", "Warm Pad.json" },
        { "a.b.json",     "a.b",      "a.b.json" },
        { ".json",        ".json",    ".json.json" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosenFileName);

        const auto chosen = elsewhere().getChildFile (c.chosenFileName);
        expectAnswer (close (Dialog::save, { chosen }), true, c.savedName);

        EXPECT_TRUE (userFolder().getChildFile (c.userFile).existsAsFile());
        EXPECT_EQ (currentPreset(), c.savedName);
    }

    // The folder the dialog pointed at only supplies the name; the file always lands in the user
    // folder.
    EXPECT_EQ (elsewhere().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "nothing may be written where the dialog pointed";
    EXPECT_EQ (userFiles().joinIntoString ("|").toStdString(), ".json.json|a.b.json|Warm Pad.json");
}

TEST_F (PresetDialogs, SavingUnderAFactoryNameIsRefused)
{
    const auto factoryFile = factoryFolder().getChildFile ("Default.json");
    const auto factoryText = factoryFile.loadFileAsString();

    // A file named after the factory Default is refused with an empty name, even when it is chosen
    // inside the user folder.
    expectAnswer (close (Dialog::save, { userFolder().getChildFile ("Default.json") }), false, {});

    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);
    EXPECT_FALSE (userFolder().getChildFile ("Default.json").exists());
    EXPECT_EQ (currentPreset(), "Default");
}

TEST_F (PresetDialogs, SavingOverAUserPresetReplacesItWithoutAsking)
{
    writePresetWithDepth (userFolder().getChildFile ("Mine.json"), 0.9);
    // The depth changes after the old file was written with 0.9, so the saved value shows the file
    // was rewritten from the current parameters.
    processor.apvts.getParameter ("DEPTH_PARAM")->setValueNotifyingHost (0.25f);

    expectAnswer (close (Dialog::save, { userFolder().getChildFile ("Mine.json") }), true, "Mine");

    const auto saved = juce::JSON::parse (userFolder().getChildFile ("Mine.json"));
    // The file now holds the 0.25 set just before saving, not the 0.9 it had before.
    EXPECT_NEAR ((double) saved["parameters"]["DEPTH_PARAM"], 0.25, 1.0e-3);
}

TEST_F (PresetDialogs, LoadAppliesAFileFromAnywhereAndNamesItAfterTheFile)
{
    const auto file = elsewhere().getChildFile ("Outside Preset.json");
    writePresetWithDepth (file, 0.2);

    expectAnswer (close (Dialog::load, { file }), true, "Outside Preset");

    EXPECT_EQ (currentPreset(), "Outside Preset");
    EXPECT_NEAR (normalisedDepth(), 0.2f, 1.0e-3f);
    EXPECT_TRUE (file.existsAsFile()) << "the chosen file stays where it is";
    // Loading from outside neither copies nor moves the file, so the user folder still does not
    // exist.
    EXPECT_FALSE (userFolder().exists()) << "the chosen file is not copied into the preset folder";
}

TEST_F (PresetDialogs, LoadAnswersByWhatTheFileHolds)
{
    struct Case
    {
        const char* fileName;
        const char* content;     // nullptr: the file does not exist
        bool success;
        const char* name;
    };

    // Empty text, text that is not JSON, JSON that is not an object, and a missing file all fail.
    // An empty object succeeds and takes its name from the file, yet changes no parameter.
    const Case cases[] =
    {
        { "empty.json",          "",           false, "" },
        { "not json.json",       "Quivera!",   false, "" },
        { "array.json",          "[1, 2, 3]",  false, "" },
        { "missing.json",        nullptr,      false, "" },
        { "no keys.json",        "{}",         true,  "no keys" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);

        // Reset for each case, so a failed load shows as the name staying "Before".
        processor.presetManager.currentPresetName = "Before";
        const auto depthBefore = normalisedDepth();

        const auto file = elsewhere().getChildFile (c.fileName);

        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        expectAnswer (close (Dialog::load, { file }), c.success, c.name);

        EXPECT_EQ (currentPreset(), c.success ? std::string (c.name) : std::string ("Before"));
        EXPECT_EQ (normalisedDepth(), depthBefore);
    }
}

TEST_F (PresetDialogs, OnlyTheFirstChosenFileCounts)
{
    const auto first = elsewhere().getChildFile ("First.json");
    const auto second = elsewhere().getChildFile ("Second.json");
    writePresetWithDepth (first, 0.1);
    writePresetWithDepth (second, 0.6);

    // Only the first file counts: both the name and the 0.1 depth come from First.json.
    expectAnswer (close (Dialog::load, { first, second }), true, "First");
    EXPECT_NEAR (normalisedDepth(), 0.1f, 1.0e-3f);
}
