#include "PresetTestSupport.h"
#include "common/FactoryTexts.h"
#include "common/ScopedFileSizeLimit.h"

using namespace PresetTest;

namespace
{
    const char* const factoryLogLine = "[PresetManager] Factory presets initialized: 10";

    using FactoryPresetTest = PresetLibraryTest;
}

TEST_F (FactoryPresetTest, ConstructionMakesTheFolderChainAndExactlyTheTenFiles)
{
    EXPECT_TRUE (factoryFolder().isDirectory());
    EXPECT_FALSE (userFolder().exists()) << "only saving makes the user folder";

    juce::StringArray expectedNames, actualNames;

    for (const auto& expected : FactoryTexts::files)
        expectedNames.add (juce::String (expected.name) + ".json");

    for (const auto& file : factoryFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        actualNames.add (file.getFileName());

    expectedNames.sort (false);
    actualNames.sort (false);
    EXPECT_EQ (actualNames, expectedNames);

    EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (FactoryPresetTest, EveryFactoryFileHoldsItsExactOneLineText)
{
    for (const auto& expected : FactoryTexts::files)
        EXPECT_EQ (bytesOf (factoryFile (expected.name)), std::string (expected.text)) << expected.name;
}

TEST_F (FactoryPresetTest, NextConstructionRestoresEditedAndDeletedFilesAndKeepsExtraOnes)
{
    writeFile (factoryFile ("Default"), R"({"parameters": {"DEPTH_PARAM": 0.1}})");
    ASSERT_TRUE (factoryFile ("Glitch").deleteFile());

    const juce::String extraText = R"({"parameters": {"DEPTH_PARAM": 0.2}, "factory": true})";
    writeFile (factoryFile ("My Own"), extraText);

    Processor second;

    EXPECT_EQ (bytesOf (factoryFile ("Default")), std::string (FactoryTexts::files[0].text));
    EXPECT_EQ (bytesOf (factoryFile ("Glitch")), std::string (FactoryTexts::files[9].text));
    EXPECT_EQ (bytesOf (factoryFile ("My Own")), extraText.toStdString());
    EXPECT_TRUE (presets.isFactoryPreset ("My Own")) << "a file placed by hand counts as a factory preset";
}

TEST_F (FactoryPresetTest, ConstructionWhileNothingCanBeWrittenKeepsEveryFactoryFileAsItWas)
{
    // An edited file shows that nothing was rewritten; the others must not end up empty.
    writeFile (factoryFile ("Default"), R"({"parameters": {"DEPTH_PARAM": 0.1}})");

    for (const rlim_t fileSizeLimit : { 0u, 40u })    // nothing at all, or the first 40 bytes only
    {
        SCOPED_TRACE (fileSizeLimit);
        const auto before = snapshotOf (presetFolder());
        log.clear();

        {
            const ScopedFileSizeLimit limit (fileSizeLimit);
            ASSERT_TRUE (limit.isActive());

            Processor constructedOnAFullDisk;
            EXPECT_EQ (constructedOnAFullDisk.presetManager.currentPresetName, "Default");
        }

        EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
        EXPECT_TRUE (snapshotOf (presetFolder()) == before) << "a file was changed, or a temporary file left";

        for (const auto& expected : FactoryTexts::files)
            EXPECT_TRUE (presets.loadPreset (expected.name)) << expected.name;
    }

    Processor constructedWithRoom;
    EXPECT_EQ (bytesOf (factoryFile ("Default")), std::string (FactoryTexts::files[0].text));
}

TEST_F (FactoryPresetTest, LoadingEachFactoryPresetGivesItsPlainValues)
{
    struct Row { const char* name; PlainValues values; };

    const Row rows[] = {
        { "Default",          { 4.5f,  75.0f,  0.0f, 30.0f, 0.0f, 0.0f } },
        { "Slow Pulse",       { 1.1f,  85.0f,  0.0f, 50.0f, 0.0f, 0.0f } },
        { "Fast Chop",        { 15.0f, 100.0f, 4.0f, 10.0f, 0.0f, 0.0f } },
        { "Auto-Pan",         { 6.1f,  80.0f,  0.0f, 40.0f, 1.0f, 0.0f } },
        { "Subtle",           { 4.1f,  35.0f,  0.0f, 60.0f, 0.0f, 0.0f } },
        { "Helicopter",       { 12.0f, 90.0f,  1.0f, 5.0f,  0.0f, 0.0f } },
        { "Vintage Amp",      { 5.5f,  55.0f,  0.0f, 70.0f, 0.0f, 0.0f } },
        { "Synced Sidechain", { 8.0f,  100.0f, 5.0f, 15.0f, 0.0f, 1.0f } },
        { "Wide Stereo",      { 2.0f,  60.0f,  1.0f, 45.0f, 1.0f, 0.0f } },
        { "Glitch",           { 18.0f, 100.0f, 3.0f, 0.0f,  0.0f, 0.0f } },
    };

    for (const auto& row : rows)
    {
        setPlainValues (processor, unusualSetting);

        EXPECT_TRUE (presets.loadPreset (row.name)) << row.name;
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), row.values)) << row.name;
        EXPECT_EQ (presets.currentPresetName, row.name);
    }
}

TEST (FactoryPresetFolder, ConstructionCompletesWhenTheFactoryFolderCannotBeWritten)
{
    TemporaryHome home;

    // Permission bits do not stop root, so a plain file stands where the folder belongs:
    // nothing can be created inside it, whoever runs the test.
    const auto blocker = home.getPresetFolder().getChildFile ("Factory");
    ASSERT_TRUE (home.getPresetFolder().createDirectory());
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    LogCapture log;
    Processor processor;

    EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (home.getPresetFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1)
        << "no stray temporary files";

    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), defaultSetting));
    EXPECT_EQ (processor.presetManager.currentPresetName, "Default");
    EXPECT_FALSE (processor.presetManager.isFactoryPreset ("Default"));
    EXPECT_TRUE (processor.presetManager.getPresetList().isEmpty());
}
