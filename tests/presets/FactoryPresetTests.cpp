#include "PresetTestSupport.h"

using namespace PresetTest;

namespace
{
    struct FactoryFile
    {
        const char* name;
        const char* text;
    };

    // Written out by hand from the preset table: members in code-point order of the IDs,
    // each value the single-precision number with at most 15 decimals.
    const FactoryFile expectedFactoryFiles[] = {
        { "Default",
          R"({"parameters": {"DEPTH_PARAM": 0.75, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.300000011920929, )"
          R"("SPEED_PARAM": 0.221000000834465, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Slow Pulse",
          R"({"parameters": {"DEPTH_PARAM": 0.850000023841858, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.5, )"
          R"("SPEED_PARAM": 0.050000000745058, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Fast Chop",
          R"({"parameters": {"DEPTH_PARAM": 1.0, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.100000001490116, )"
          R"("SPEED_PARAM": 0.75, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.800000011920929}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Auto-Pan",
          R"({"parameters": {"DEPTH_PARAM": 0.800000011920929, "PAN_SYNC_PARAM": 1.0, "SMOOTHING_PARAM": 0.400000005960464, )"
          R"("SPEED_PARAM": 0.300000011920929, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Subtle",
          R"({"parameters": {"DEPTH_PARAM": 0.349999994039536, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.600000023841858, )"
          R"("SPEED_PARAM": 0.200000002980232, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Helicopter",
          R"({"parameters": {"DEPTH_PARAM": 0.899999976158142, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.050000000745058, )"
          R"("SPEED_PARAM": 0.59799998998642, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.200000002980232}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Vintage Amp",
          R"({"parameters": {"DEPTH_PARAM": 0.550000011920929, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.699999988079071, )"
          R"("SPEED_PARAM": 0.270999997854233, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Synced Sidechain",
          R"({"parameters": {"DEPTH_PARAM": 1.0, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.150000005960464, )"
          R"("SPEED_PARAM": 0.397000014781952, "TEMPO_SYNC_PARAM": 1.0, "WAVEFORM_PARAM": 1.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Wide Stereo",
          R"({"parameters": {"DEPTH_PARAM": 0.600000023841858, "PAN_SYNC_PARAM": 1.0, "SMOOTHING_PARAM": 0.449999988079071, )"
          R"("SPEED_PARAM": 0.094999998807907, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.200000002980232}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Glitch",
          R"({"parameters": {"DEPTH_PARAM": 1.0, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.0, )"
          R"("SPEED_PARAM": 0.898999989032745, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.600000023841858}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
    };

    const char* const factoryLogLine = "[PresetManager] Factory presets initialized: 10";

    using FactoryPresetTest = PresetLibraryTest;
}

TEST_F (FactoryPresetTest, ConstructionMakesTheFolderChainAndExactlyTheTenFiles)
{
    EXPECT_TRUE (factoryFolder().isDirectory());
    EXPECT_FALSE (userFolder().exists()) << "only saving makes the user folder";

    juce::StringArray expectedNames, actualNames;

    for (const auto& expected : expectedFactoryFiles)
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
    for (const auto& expected : expectedFactoryFiles)
        EXPECT_EQ (bytesOf (factoryFile (expected.name)), std::string (expected.text)) << expected.name;
}

TEST_F (FactoryPresetTest, NextConstructionRestoresEditedAndDeletedFilesAndKeepsExtraOnes)
{
    writeFile (factoryFile ("Default"), R"({"parameters": {"DEPTH_PARAM": 0.1}})");
    ASSERT_TRUE (factoryFile ("Glitch").deleteFile());

    const juce::String extraText = R"({"parameters": {"DEPTH_PARAM": 0.2}, "factory": true})";
    writeFile (factoryFile ("My Own"), extraText);

    Processor second;

    EXPECT_EQ (bytesOf (factoryFile ("Default")), std::string (expectedFactoryFiles[0].text));
    EXPECT_EQ (bytesOf (factoryFile ("Glitch")), std::string (expectedFactoryFiles[9].text));
    EXPECT_EQ (bytesOf (factoryFile ("My Own")), extraText.toStdString());
    EXPECT_TRUE (presets.isFactoryPreset ("My Own")) << "a file placed by hand counts as a factory preset";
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
