/*
 * Tests the preset list the manager builds from the factory and user folders, and the names
 * getNextPresetName and getPreviousPresetName step to. The tests shape the folders, set
 * currentPresetName directly, then compare the list's exact order and contents or the stepped
 * names. Stepping only answers a name, and the current name must stay as it was.
 */
#include "PresetTestSupport.h"

using namespace PresetTest;

namespace
{
    using PresetListTest = PresetLibraryTest;

    // The ten factory presets, in the order the list must hold them.
    const juce::StringArray factoryNamesInOrder { "Auto-Pan", "Default", "Fast Chop", "Glitch", "Helicopter",
                                                  "Slow Pulse", "Subtle", "Synced Sidechain", "Vintage Amp",
                                                  "Wide Stereo" };
}

TEST_F (PresetListTest, ListsTheTenFactoryPresetsSortedAndStepsWithWrapAround)
{
    EXPECT_EQ (presets.getPresetList(), factoryNamesInOrder);

    struct Row { const char* current; const char* next; const char* previous; };

    // Stepping wraps at both ends. A current name not found in exactly this spelling, "default"
    // among them, steps to the first entry either way.
    const Row rows[] = {
        { "Default",     "Fast Chop",   "Auto-Pan" },
        { "Wide Stereo", "Auto-Pan",    "Vintage Amp" },
        { "Auto-Pan",    "Default",     "Wide Stereo" },
        { "Glitch",      "Helicopter",  "Fast Chop" },
        // A name that is not listed in this spelling starts at the top in both directions.
        { "Not Listed",  "Auto-Pan",    "Auto-Pan" },
        { "default",     "Auto-Pan",    "Auto-Pan" },
        { "",            "Auto-Pan",    "Auto-Pan" },
    };

    for (const auto& row : rows)
    {
        presets.currentPresetName = row.current;
        EXPECT_EQ (presets.getNextPresetName(), row.next) << "after " << row.current;
        EXPECT_EQ (presets.getPreviousPresetName(), row.previous) << "before " << row.current;
        // Stepping answers a name but neither loads nor changes the current one.
        EXPECT_EQ (presets.currentPresetName, row.current) << "stepping loads nothing";
    }
}

TEST_F (PresetListTest, WithoutPresetFoldersTheListIsEmptyAndSteppingKeepsTheName)
{
    ASSERT_TRUE (presetFolder().deleteRecursively());
    presets.currentPresetName = "Somewhere";

    EXPECT_TRUE (presets.getPresetList().isEmpty());
    // With an empty list, both directions answer the current name unchanged.
    EXPECT_EQ (presets.getNextPresetName(), "Somewhere");
    EXPECT_EQ (presets.getPreviousPresetName(), "Somewhere");
}

TEST_F (PresetListTest, AListOfOneStepsToItself)
{
    // Only the user folder is left, holding a single preset.
    ASSERT_TRUE (factoryFolder().deleteRecursively());
    writeFile (userFile ("Only"), "{}");

    for (const auto* current : { "Only", "Elsewhere" })
    {
        presets.currentPresetName = current;
        EXPECT_EQ (presets.getNextPresetName(), "Only");
        EXPECT_EQ (presets.getPreviousPresetName(), "Only");
    }
}

TEST_F (PresetListTest, UserNamesJoinTheListOnceAndSortByUpperCasedCodePoints)
{
    // "Default" repeats a factory name and must be listed once.
    for (const auto* name : { "Default", "zeta", "_Underscore", "9 Lives", "alpha", "Beta", "A.b" })
        writeFile (userFile (name), "{}");

    // Compared after upper-casing, by code point: "." (0x2E) sorts before letters, so "A.b" leads
    // the "A"s; "ALPHA" comes before "AUTO-PAN"; "_" (0x5F) sorts after "Z", so "_Underscore"
    // follows "zeta".
    EXPECT_EQ (presets.getPresetList(),
               (juce::StringArray { "9 Lives", "A.b", "alpha", "Auto-Pan", "Beta", "Default", "Fast Chop", "Glitch",
                                    "Helicopter", "Slow Pulse", "Subtle", "Synced Sidechain", "Vintage Amp",
                                    "Wide Stereo", "zeta", "_Underscore" }));
}

TEST_F (PresetListTest, UserNameDifferingFromAFactoryNameInCaseIsListedBesideIt)
{
    writeFile (userFile ("GLITCH"), "{}");

    const auto list = presets.getPresetList();
    // The two spellings are distinct entries: ten factory names plus "GLITCH".
    EXPECT_EQ (list.size(), 11);

    const auto glitch = list.indexOf ("Glitch");
    const auto upper = list.indexOf ("GLITCH");
    ASSERT_GE (glitch, 0);
    ASSERT_GE (upper, 0);
    EXPECT_EQ (std::abs (glitch - upper), 1) << "their order is not fixed, but they stand together";
}

TEST_F (PresetListTest, OnlyJsonFilesDirectlyInsideTheFoldersAreListedHiddenOnesIncluded)
{
    writeFile (userFile (".hidden"), "{}");
    writeFile (userFile (".Interrupted_temp1a2b3c4d"), "{\"parameters\": ");    // left by a crash mid-save
    writeFile (userFolder().getChildFile ("notes.txt"), "not a preset");
    // A preset in a subfolder, which must not be listed.
    writeFile (userFolder().getChildFile ("Nested").getChildFile ("Deep.json"), "{}");
    ASSERT_TRUE (userFolder().getChildFile ("Folder.json").createDirectory());
    ASSERT_TRUE (factoryFolder().getChildFile ("Factory Folder.json").createDirectory());

    const auto list = presets.getPresetList();

    // The ten factory presets plus the two dot-named user files; the text file, the nested file
    // and both folders named like presets are left out.
    EXPECT_EQ (list.size(), 12) << list.joinIntoString (", ");
    EXPECT_TRUE (list.contains (".hidden"));
    EXPECT_TRUE (list.contains (".Interrupted_temp1a2b3c4d"));
    // "." (0x2E) sorts before digits (from 0x30) and letters.
    EXPECT_EQ (list[0], ".hidden") << "a dot sorts before digits and letters";

    for (const auto* absent : { "notes", "Deep", "Nested", "Folder", "Factory Folder" })
        EXPECT_FALSE (list.contains (absent)) << absent;
}
