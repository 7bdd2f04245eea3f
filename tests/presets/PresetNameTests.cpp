#include "PresetTestSupport.h"

#include "presets/PresetNames.h"

using namespace PresetTest;

namespace
{
    using PresetNameTest = PresetLibraryTest;

    const juce::String validPresetText = R"({"parameters": {"DEPTH_PARAM": 0.1, "SPEED_PARAM": 1.0}})";

    juce::String repeated (const juce::String& text, int times)
    {
        return juce::String::repeatedString (text, times);
    }

    /** Names that must never be used as a file name, whatever is on disk. */
    juce::StringArray hostileNames (const TemporaryHome& home)
    {
        juce::StringArray names {
            "../victim",
            "../../../../victim",
            "..\\victim",
            "sub/victim",
            "victim/",
            ".",
            "..",
            "line\nbreak",
            "carriage\rreturn",
            "tab\tname",
            "escape\x1b[31mred",
            "delete\x7f",
        };

        names.add (home.getFolder().getChildFile ("victim").getFullPathName());   // an absolute path
        names.add (juce::String::fromUTF8 ("next\xc2\x85line"));                  // U+0085, a C1 control
        names.add (repeated ("a", 251));                                          // 256 bytes with ".json"
        names.add (repeated (juce::String::fromUTF8 ("\xc3\xa9"), 126));          // 257 bytes with ".json"

       #if JUCE_WINDOWS
        for (const auto* windowsOnly : { "CON", "con", "Con.txt", "PRN", "AUX", "NUL", "nul.tar.gz", "NUL .x",
                                         "COM1", "com9", "COM0", "LPT1", "lpt9.json", "a<b", "a>b", "a:b", "C:victim",
                                         "a\"b", "a|b", "what?", "star*", "trailing.", "trailing ", "..." })
            names.add (windowsOnly);

        names.add (juce::String::fromUTF8 ("COM\xc2\xb9"));                       // COM with superscript one
       #else
        for (const auto* tildeNames : { "~", "~victim", "~root" })               // read by juce::File as home folders
            names.add (tildeNames);
       #endif

        return names;
    }

    /** Makes a folder the working directory for as long as it lives: a path that juce::File
        does not take as a child lands there, where the test can see it.
    */
    struct ScopedWorkingDirectory
    {
        explicit ScopedWorkingDirectory (const juce::File& folder)  { folder.setAsCurrentWorkingDirectory(); }
        ~ScopedWorkingDirectory()                                   { previous.setAsCurrentWorkingDirectory(); }

        const juce::File previous = juce::File::getCurrentWorkingDirectory();
    };

    /** Odd names that are still one plain file name here, and must work. */
    juce::StringArray acceptedOddNames()
    {
        juce::StringArray names { " leading blank", "...dots", "a..b", ".hidden", "-dash", "x~", "100%",
                                  "semi;colon", "it's", "[brackets]", "{braces}", "json.json" };

        names.add (juce::String::fromUTF8 ("\xe5\x90\x8d\xe5\x89\x8d"));                // a name in Japanese
        // Long, but short enough for the hidden temporary file that a save writes first:
        // "." + name + "_temp" + up to 8 hex digits + ".json".
        names.add (repeated ("a", 236));
        names.add (repeated (juce::String::fromUTF8 ("\xc3\xa9"), 118));

       #if ! JUCE_WINDOWS
        for (const auto* elsewhereOnly : { "a:b", "what?", "star*", "pipe|", "quote\"", "<angle>", "trailing ",
                                           "trailing.", "CON", "nul.txt", "..." })
            names.add (elsewhereOnly);
       #endif

        return names;
    }
}

TEST_F (PresetNameTest, HostileNamesAreRefusedLoggedAndReachNoFile)
{
    setPlainValues (processor, unusualSetting);
    ASSERT_TRUE (presets.savePreset ("Current"));

    // A valid preset wherever a hostile name could lead: loading one would change the parameters.
    const juce::File plantedFiles[] = {
        home.getFolder().getChildFile ("victim.json"),
        presetFolder().getChildFile ("victim.json"),
        userFolder().getChildFile ("sub").getChildFile ("victim.json"),
        home.getFolder().getChildFile ("Library").getChildFile ("victim.json"),
    };

    for (const auto& file : plantedFiles)
        writeFile (file, validPresetText);

    const ScopedWorkingDirectory workingDirectory (home.getFolder());
    const auto before = snapshotOf (home.getFolder());

    for (const auto& name : hostileNames (home))
    {
        const auto shown = PresetNames::forLog (name);
        SCOPED_TRACE (shown.toStdString());
        EXPECT_FALSE (PresetNames::isValid (name));
        log.clear();

        EXPECT_FALSE (presets.savePreset (name));
        EXPECT_FALSE (presets.loadPreset (name));
        EXPECT_FALSE (presets.deletePreset (name));
        EXPECT_FALSE (presets.isFactoryPreset (name));

        const auto refusal = "[PresetManager] Invalid preset name: " + shown;
        EXPECT_EQ (log.getLines(), (juce::StringArray { refusal, refusal, refusal }));

        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
        EXPECT_EQ (presets.currentPresetName, "Current");
    }

    EXPECT_TRUE (snapshotOf (home.getFolder()) == before) << "a file was created, changed or removed";
}

TEST_F (PresetNameTest, OddButPlainNamesSaveLoadListAndDeleteInsideTheUserFolder)
{
    for (const auto& name : acceptedOddNames())
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_TRUE (PresetNames::isValid (name));
        log.clear();

        setPlainValues (processor, unusualSetting);
        ASSERT_TRUE (presets.savePreset (name));

        const auto files = userFolder().findChildFiles (juce::File::findFiles, false, "*");
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getFileName(), name + ".json");
        EXPECT_TRUE (presets.getPresetList().contains (name));

        setPlainValues (processor, defaultSetting);
        EXPECT_TRUE (presets.loadPreset (name));
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));

        EXPECT_TRUE (presets.deletePreset (name));
        EXPECT_EQ (presets.currentPresetName, "Default");
        EXPECT_FALSE (files[0].exists());

        EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset saved: " + name,
                                                        "[PresetManager] Preset loaded: " + name }));
    }
}

TEST_F (PresetNameTest, LongestNamesLoadAndDeleteButTheirSaveFailsOnTheTemporaryFileName)
{
    for (const auto& name : { repeated ("a", 250), repeated (juce::String::fromUTF8 ("\xc3\xa9"), 125) })
    {
        ASSERT_EQ ((name + ".json").getNumBytesAsUTF8(), 255u);
        ASSERT_TRUE (PresetNames::isValid (name));
        log.clear();

        // The file name itself fits, the temporary file beside it does not: a failed write.
        EXPECT_FALSE (presets.savePreset (name));
        EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0);

        writeFile (userFolder().getChildFile ("source.json"), validPresetText);
        ASSERT_TRUE (userFolder().getChildFile ("source.json").moveFileTo (userFolder().getChildFile (name + ".json")));

        EXPECT_TRUE (presets.loadPreset (name));
        EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 10.0f);
        EXPECT_TRUE (presets.deletePreset (name));
        EXPECT_FALSE (userFolder().getChildFile (name + ".json").exists());
    }
}

TEST (PresetNames, LogFormShowsControlCharactersAsEscapesAndKeepsTheRest)
{
    EXPECT_EQ (PresetNames::forLog ("line\nbreak"), "line\\u000abreak");
    EXPECT_EQ (PresetNames::forLog ("tab\there\x1f"), "tab\\u0009here\\u001f");
    EXPECT_EQ (PresetNames::forLog (juce::String::fromUTF8 ("n\xc2\x85" "\xc3\xa9/..")),
               juce::String::fromUTF8 ("n\\u0085\xc3\xa9/.."));
    EXPECT_EQ (PresetNames::forLog ("../../.bashrc"), "../../.bashrc");
}

TEST (PresetNames, TheEmptyNameIsNoValidName)
{
    EXPECT_FALSE (PresetNames::isValid (""));
}
