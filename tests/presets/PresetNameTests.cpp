#include "PresetTestSupport.h"
#include "common/WatchedPipe.h"

#include "presets/PresetNames.h"

#include <cstdio>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

using namespace PresetTest;

namespace
{
    using PresetNameTest = PresetLibraryTest;

    const juce::String validPresetText = R"({"parameters": {"DEPTH_PARAM": 0.1, "SPEED_PARAM": 1.0}})";

    juce::String repeated (const juce::String& text, int times)
    {
        return juce::String::repeatedString (text, times);
    }

    /** Names that must never be used as a file name, whatever is on disk: they hold a
        path, or the file system cannot hold them.
    */
    juce::StringArray hostileNames (const TemporaryHome& home)
    {
        juce::StringArray names {
            "../victim",
            "../../../../victim",
            "..\\victim",
            "sub/victim",
            "victim/",
            "~/victim",
            "./victim",
            "/",
            "\\",
        };

        names.add (home.getFolder().getChildFile ("victim").getFullPathName());   // an absolute path
        names.add (repeated ("a", 251));                                          // 256 bytes with ".json"
        names.add (repeated (juce::String::fromUTF8 ("\xc3\xa9"), 126));          // 257 bytes with ".json"

       #if JUCE_WINDOWS
        for (const auto* windowsOnly : { "CON", "con", "Con.txt", "PRN", "AUX", "NUL", "nul.tar.gz", "NUL .x",
                                         "COM1", "com9", "COM0", "LPT1", "lpt9.json", "a<b", "a>b", "a:b", "C:victim",
                                         "a\"b", "a|b", "what?", "star*", "line\nbreak", "tab\tname" })
            names.add (windowsOnly);

        names.add (juce::String::fromUTF8 ("COM\xc2\xb9"));                       // COM with superscript one
       #endif

        return names;
    }

    /** Names that saving refuses, although a file manager can make their files, so that
        loading and deleting look them up in the preset folders.
    */
    juce::StringArray controlCharacterNames()
    {
        juce::StringArray names { "delete\x7f" };
        names.add (juce::String::fromUTF8 ("next\xc2\x85line"));                  // U+0085, a C1 control

       #if ! JUCE_WINDOWS
        for (const auto* name : { "line\nbreak", "carriage\rreturn", "tab\tname", "escape\x1b[31mred" })
            names.add (name);
       #endif

        return names;
    }

    /** What a user or a file manager can put into a preset folder, each ending in ".json",
        that no preset name leads to: a file named just ".json" (the empty name), and
        elsewhere than on Windows a name with a backslash, a name that is not UTF-8, a link
        to nothing, and a named pipe that tells whether it was read.
    */
    struct EntriesThatNoNameLoads
    {
        explicit EntriesThatNoNameLoads (const juce::File& folder)
        {
            const auto before = entryNamesIn (folder);
            const auto pathOf = [&folder] (const char* fileName)
            {
                return folder.getFullPathName().toStdString() + "/" + fileName;
            };

            writeFile (juce::File (pathOf (".json")), "{}");

           #if ! JUCE_WINDOWS
            writeFile (juce::File (pathOf ("a\\b.json")), "{}");

            if (auto* notUtf8 = std::fopen (pathOf ("caf\xe9.json").c_str(), "w"))
            {
                std::fputs ("{}", notUtf8);
                std::fclose (notUtf8);
            }

            EXPECT_EQ (symlink (pathOf ("Nowhere.json").c_str(), pathOf ("Gone.json").c_str()), 0);

            pipe = std::make_unique<WatchedPipe> (pathOf ("Pipe.json"));
            EXPECT_TRUE (pipe->wasCreated());
           #endif

            for (const auto& name : entryNamesIn (folder))
                if (! before.contains (name))
                    names.add (name);

           #if JUCE_WINDOWS
            EXPECT_EQ (names.size(), 1) << names.joinIntoString (", ");
           #else
            EXPECT_EQ (names.size(), 5) << names.joinIntoString (", ");
           #endif
        }

        /** The names of the entries, sorted. */
        juce::StringArray names;

       #if ! JUCE_WINDOWS
        std::unique_ptr<WatchedPipe> pipe;
       #endif
    };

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
                                  "semi;colon", "it's", "[brackets]", "{braces}", "json.json",
                                  // ".json" follows every name, so none of these is a folder or a home folder.
                                  ".", "..", "...", "~", "~draft", "~root", "x.", "trailing.", "trailing " };

        names.add (juce::String::fromUTF8 ("\xe5\x90\x8d\xe5\x89\x8d"));                // a name in Japanese
        names.add (repeated ("a", 236));
        names.add (repeated (juce::String::fromUTF8 ("\xc3\xa9"), 118));

       #if ! JUCE_WINDOWS
        for (const auto* elsewhereOnly : { "a:b", "what?", "star*", "pipe|", "quote\"", "<angle>", "CON", "nul.txt" })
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
        EXPECT_FALSE (PresetNames::canBeLookedUp (name));
        EXPECT_FALSE (PresetNames::canBeSaved (name));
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

TEST_F (PresetNameTest, NamesWithControlCharactersAreNotSavedAndAreLookedUpOnlyInsideTheFolders)
{
    setPlainValues (processor, unusualSetting);
    ASSERT_TRUE (presets.savePreset ("Current"));

    const ScopedWorkingDirectory workingDirectory (home.getFolder());
    const auto before = snapshotOf (home.getFolder());

    for (const auto& name : controlCharacterNames())
    {
        const auto shown = PresetNames::forLog (name);
        SCOPED_TRACE (shown.toStdString());
        ASSERT_NE (shown, name);
        log.clear();

        EXPECT_FALSE (presets.savePreset (name));
        EXPECT_FALSE (presets.loadPreset (name));
        EXPECT_FALSE (presets.deletePreset (name));
        EXPECT_FALSE (presets.isFactoryPreset (name));

        // Every line shows the name escaped, so that it cannot forge a line of its own.
        EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Invalid preset name: " + shown,
                                                        "[PresetManager] Preset not found: " + shown }));

        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
        EXPECT_EQ (presets.currentPresetName, "Current");
    }

    EXPECT_TRUE (snapshotOf (home.getFolder()) == before) << "a file was created, changed or removed";
}

TEST_F (PresetNameTest, OddButPlainNamesSaveLoadListAndDeleteInsideTheUserFolder)
{
    // A name read as a path would land beside the user folder, in HOME or in the working folder.
    ASSERT_TRUE (userFolder().createDirectory());
    const ScopedWorkingDirectory workingDirectory (home.getFolder());
    const auto before = snapshotOf (home.getFolder());

    for (const auto& name : acceptedOddNames())
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_TRUE (PresetNames::canBeSaved (name));
        log.clear();

        setPlainValues (processor, unusualSetting);
        ASSERT_TRUE (presets.savePreset (name));

        const auto files = userFolder().findChildFiles (juce::File::findFiles, false, "*");
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getFileName(), name + ".json");
        EXPECT_TRUE (presets.getPresetList().contains (name));
        EXPECT_FALSE (presets.isFactoryPreset (name));

        setPlainValues (processor, defaultSetting);
        EXPECT_TRUE (presets.loadPreset (name));
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));

        EXPECT_TRUE (presets.deletePreset (name));
        EXPECT_EQ (presets.currentPresetName, "Default");
        EXPECT_FALSE (files[0].exists());

        EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset saved: " + name,
                                                        "[PresetManager] Preset loaded: " + name }));
    }

    EXPECT_TRUE (snapshotOf (home.getFolder()) == before) << "a file was created, changed or removed";
}

TEST_F (PresetNameTest, LongestNamesSaveLoadAndDelete)
{
    // The preset file's name is as long as the file system allows: the temporary file
    // that a save writes first must not be longer.
    for (const auto& name : { repeated ("a", 250), repeated (juce::String::fromUTF8 ("\xc3\xa9"), 125) })
    {
        ASSERT_EQ ((name + ".json").getNumBytesAsUTF8(), 255u);
        log.clear();

        setPlainValues (processor, unusualSetting);
        EXPECT_TRUE (presets.savePreset (name));
        setNormalised (processor, ParameterIds::SMOOTHING_PARAM, 0.9f);
        EXPECT_TRUE (presets.savePreset (name)) << "replacing the file";

        const auto files = userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        ASSERT_EQ (files.size(), 1) << "the temporary file is gone";
        EXPECT_EQ (files[0], userFile (name));
        EXPECT_TRUE (presets.getPresetList().contains (name));

        setPlainValues (processor, defaultSetting);
        EXPECT_TRUE (presets.loadPreset (name));
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), { 10.0f, 50.0f, 2.0f, 90.0f, 1.0f, 1.0f }));

        EXPECT_TRUE (presets.deletePreset (name));
        EXPECT_FALSE (userFile (name).exists());

        EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset saved: " + name,
                                                        "[PresetManager] Preset saved: " + name,
                                                        "[PresetManager] Preset loaded: " + name }));
    }
}

//==============================================================================
TEST_F (PresetNameTest, NamesAFileManagerCanMakeAreListedLoadedSteppedThroughAndDeleted)
{
    juce::StringArray handMade { ".", "..", "~", "~draft", "x.", " lead", "a.b" };

   #if ! JUCE_WINDOWS
    handMade.add ("tab\there");
   #endif

    // Each file sets the depth to a value of its own, so that every load shows which file it read.
    const auto depthOf = [&handMade] (const juce::String& name) { return 5.0f * (float) (handMade.indexOf (name) + 1); };

    for (const auto& name : handMade)
        writeFile (userFile (name), R"({"parameters": {"DEPTH_PARAM": )" + juce::String (depthOf (name) / 100.0f) + "}}");

    // Beside them, entries that no name loads: none of them may be listed.
    const EntriesThatNoNameLoads unloadable (userFolder());

    const auto list = presets.getPresetList();
    ASSERT_EQ (list.size(), 10 + handMade.size()) << list.joinIntoString (", ");

    for (const auto& name : handMade)
        EXPECT_TRUE (list.contains (name)) << PresetNames::forLog (name);

    // As the page steps: ask for the neighbour, then load it. Every name must load, or the
    // current name would stick there and stepping would never get past it.
    for (const auto step : { 1, -1 })
    {
        SCOPED_TRACE (step > 0 ? "next" : "previous");
        presets.currentPresetName = "Default";
        auto expectedIndex = list.indexOf ("Default");

        for (int i = 0; i < list.size(); ++i)
        {
            expectedIndex = (expectedIndex + step + list.size()) % list.size();
            const auto name = step > 0 ? presets.getNextPresetName() : presets.getPreviousPresetName();
            ASSERT_EQ (name, list[expectedIndex]);

            log.clear();
            ASSERT_TRUE (presets.loadPreset (name)) << PresetNames::forLog (name);
            EXPECT_EQ (presets.currentPresetName, name);
            EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset loaded: " + PresetNames::forLog (name) });

            if (handMade.contains (name))
            {
                EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], depthOf (name)) << PresetNames::forLog (name);
            }
        }

        EXPECT_EQ (presets.currentPresetName, "Default") << "a full round comes back";
    }

    for (const auto& name : handMade)
    {
        EXPECT_TRUE (presets.deletePreset (name)) << PresetNames::forLog (name);
        EXPECT_FALSE (userFile (name).exists()) << PresetNames::forLog (name);
    }

    EXPECT_EQ (presets.getPresetList().size(), 10);
    EXPECT_EQ (entryNamesIn (userFolder()), unloadable.names);

   #if ! JUCE_WINDOWS
    EXPECT_EQ (unloadable.pipe->getNumReads(), 0) << "the pipe was read";
   #endif
}

#if ! JUCE_WINDOWS
TEST_F (PresetNameTest, EntriesThatAreNoRegularFilesAreNeitherListedNorReadAndNothingBlocks)
{
    const EntriesThatNoNameLoads unloadable (userFolder());
    const auto pipe = userFile ("Pipe");
    setPlainValues (processor, unusualSetting);
    presets.currentPresetName = "Current";
    log.clear();

    // The names that a file manager shows for them, or that their files suggest. A named
    // pipe would block the message thread until a writer came, which none does here.
    EXPECT_FALSE (presets.loadPreset (".json"));
    EXPECT_FALSE (presets.loadPreset ("a\\b"));
    EXPECT_FALSE (presets.loadPreset ("Gone"));
    EXPECT_FALSE (presets.loadPreset ("Pipe"));
    EXPECT_FALSE (presets.loadPresetFromFile (pipe)) << "as a file chosen in the load dialog";

    EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset not found: .json",
                                                    "[PresetManager] Invalid preset name: a\\b",
                                                    "[PresetManager] Preset not found: Gone",
                                                    "[PresetManager] Preset not found: Pipe",
                                                    "[PresetManager] File not found: " + pipe.getFullPathName() }));
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
    EXPECT_EQ (presets.currentPresetName, "Current");
    EXPECT_EQ (unloadable.pipe->getNumReads(), 0) << "the pipe was read";
}

TEST_F (PresetNameTest, AUserPresetBehindAPipeInTheFactoryFolderLoadsAndDeletes)
{
    const WatchedPipe factoryPipe (factoryFile ("Piped").getFullPathName().toStdString());
    ASSERT_TRUE (factoryPipe.wasCreated());
    writeFile (userFile ("Piped"), R"({"parameters": {"DEPTH_PARAM": 0.15}})");
    log.clear();

    EXPECT_TRUE (presets.getPresetList().contains ("Piped"));
    EXPECT_FALSE (presets.isFactoryPreset ("Piped")) << "a pipe is no preset";
    EXPECT_TRUE (presets.loadPreset ("Piped"));
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 15.0f);
    EXPECT_TRUE (presets.savePreset ("Piped"));
    EXPECT_TRUE (presets.deletePreset ("Piped"));
    EXPECT_FALSE (userFile ("Piped").exists());

    EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset loaded: Piped",
                                                    "[PresetManager] Preset saved: Piped" }));
    EXPECT_EQ (factoryPipe.getNumReads(), 0) << "the pipe was read";
}
#endif

TEST_F (PresetNameTest, HandMadeFactoryFilesWithOddNamesAreFactoryPresets)
{
    juce::StringArray handMade { "..", "~factory" };

   #if ! JUCE_WINDOWS
    handMade.add ("bell\a");
   #endif

    for (const auto& name : handMade)
    {
        const auto shown = PresetNames::forLog (name);
        SCOPED_TRACE (shown.toStdString());
        writeFile (factoryFile (name), R"({"parameters": {"DEPTH_PARAM": 0.15}})");
        setPlainValues (processor, unusualSetting);
        log.clear();

        EXPECT_TRUE (presets.isFactoryPreset (name));
        EXPECT_TRUE (presets.getPresetList().contains (name));
        EXPECT_TRUE (presets.loadPreset (name));
        EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 15.0f);
        EXPECT_FALSE (presets.deletePreset (name));
        EXPECT_TRUE (factoryFile (name).existsAsFile());

        EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset loaded: " + shown,
                                                        "[PresetManager] Cannot delete factory preset: " + shown }));
    }

    // Saving refuses such a name as a factory name, as any other.
    log.clear();
    EXPECT_FALSE (presets.savePreset ("~factory"));
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Cannot overwrite factory preset: ~factory" });
    EXPECT_FALSE (userFolder().exists());
}

//==============================================================================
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
    EXPECT_FALSE (PresetNames::canBeLookedUp (""));
    EXPECT_FALSE (PresetNames::canBeSaved (""));
}
