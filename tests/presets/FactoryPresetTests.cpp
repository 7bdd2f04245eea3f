/*
 * Checks that constructing a Processor brings the factory preset folder to exactly the ten texts
 * in FactoryTexts::files. The fixture's own processor has already been constructed by the time a
 * test body runs, so the first tests look at what it left on disk. The later tests damage the
 * folder, clear the log, construct a second Processor and check the bytes, the kind of each entry,
 * the folder listing and the single log line. The tests guarded by JUCE_WINDOWS rely on lstat
 * identities, symbolic links and pipes.
 */
#include "PresetTestSupport.h"
#include "common/FactoryTexts.h"
#include "common/ScopedFileSizeLimit.h"
#include "common/WatchedPipe.h"
#include "presets/PresetFiles.h"

#include <filesystem>
#include <functional>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace PresetTest;

namespace
{
    // Every construction is expected to log this one line, even when nothing needed writing or
    // nothing could be written; the tests compare the whole log to it.
    const char* const factoryLogLine = "[PresetManager] Factory presets initialized: 10";

    using FactoryPresetTest = PresetLibraryTest;

    // Gives the expected text as a std::string, so that it compares directly with bytesOf and fits
    // the damage lambdas' const std::string& parameter.
    std::string textOf (const FactoryTexts::File& expected)
    {
        return expected.text;
    }

    // Each preset name with ".json" added, sorted case-sensitively (sort (false) does not ignore
    // case); the tests compare this list for equality with entryNamesIn, so order counts as well
    // as content.
    juce::StringArray factoryFileNames()
    {
        juce::StringArray names;

        for (const auto& expected : FactoryTexts::files)
            names.add (juce::String (expected.name) + ".json");

        names.sort (false);
        return names;
    }

    std::filesystem::path pathOf (const juce::File& file)
    {
        // u8path keeps non-ASCII names intact; the result is used with symlink_status, which
        // reports on the link itself rather than on its target.
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

   #if ! JUCE_WINDOWS
    /** What a rewrite would change even where the bytes come out the same: replacing a file
        gives the name a new inode and a new modification time, and creating or renaming an
        entry in a folder changes the folder's modification time.
    */
    struct DiskIdentity
    {
        ino_t inode = 0;
        timespec modified {};

        // Uses lstat rather than stat, so a link gives the link's own inode and time, not its
        // target's; if lstat fails, a test failure is recorded and the zeroed fields are returned.
        static DiskIdentity of (const juce::File& file)
        {
            struct stat status {};
            EXPECT_EQ (lstat (file.getFullPathName().toRawUTF8(), &status), 0) << file.getFullPathName();
            return { status.st_ino, status.st_mtim };
        }

        bool operator== (const DiskIdentity& other) const
        {
            // Compares seconds and nanoseconds separately, so a rewrite within the same second
            // still counts as a change.
            return inode == other.inode && modified.tv_sec == other.modified.tv_sec
                && modified.tv_nsec == other.modified.tv_nsec;
        }
    };
   #endif
}

// Runs on a fresh, empty home, so these checks show what the fixture's first construction made.
TEST_F (FactoryPresetTest, ConstructionMakesTheFolderChainAndExactlyTheTenFiles)
{
    EXPECT_TRUE (factoryFolder().isDirectory());
    EXPECT_FALSE (userFolder().exists()) << "only saving makes the user folder";

    EXPECT_EQ (entryNamesIn (factoryFolder()), factoryFileNames());

    EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (FactoryPresetTest, EveryFactoryFileHoldsItsExactOneLineText)
{
    // The comparison is byte for byte, so an added newline or a change in spacing fails.
    for (const auto& expected : FactoryTexts::files)
        EXPECT_EQ (bytesOf (factoryFile (expected.name)), std::string (expected.text)) << expected.name;
}

TEST_F (FactoryPresetTest, NextConstructionRestoresEditedAndDeletedFilesAndKeepsExtraOnes)
{
    writeFile (factoryFile ("Default"), R"({"parameters": {"DEPTH_PARAM": 0.1}})");
    ASSERT_TRUE (factoryFile ("Glitch").deleteFile());

    // "My Own" is not one of the ten names, so construction must leave it exactly as it was
    // written.
    const juce::String extraText = R"({"parameters": {"DEPTH_PARAM": 0.2}, "factory": true})";
    writeFile (factoryFile ("My Own"), extraText);

    // A second Processor is constructed while the fixture's is still alive. Indices 0 and 9 below
    // rely on Default and Glitch being the first and last entries of FactoryTexts::files.
    Processor second;

    EXPECT_EQ (bytesOf (factoryFile ("Default")), std::string (FactoryTexts::files[0].text));
    EXPECT_EQ (bytesOf (factoryFile ("Glitch")), std::string (FactoryTexts::files[9].text));
    EXPECT_EQ (bytesOf (factoryFile ("My Own")), extraText.toStdString());
    EXPECT_TRUE (presets.isFactoryPreset ("My Own")) << "a file placed by hand counts as a factory preset";
}

#if ! JUCE_WINDOWS
TEST_F (FactoryPresetTest, ConstructionOverIntactFactoryFilesLeavesThemAlone)
{
    // Dated back, so that a rewrite within the same clock tick would still show.
    const juce::Time longAgo (2001, 0, 1, 12, 0, 0);

    for (const auto& expected : FactoryTexts::files)
        ASSERT_TRUE (factoryFile (expected.name).setLastModificationTime (longAgo)) << expected.name;

    ASSERT_TRUE (factoryFolder().setLastModificationTime (longAgo));

    // Takes a DiskIdentity for every file and for the folder after the backdating, so any rewrite,
    // replacement or new entry made by the construction changes at least one of them.
    std::map<juce::String, DiskIdentity> before;

    for (const auto& expected : FactoryTexts::files)
        before[expected.name] = DiskIdentity::of (factoryFile (expected.name));

    const auto folderBefore = DiskIdentity::of (factoryFolder());
    log.clear();

    Processor second;

    EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine }) << "logged at every construction";

    for (const auto& expected : FactoryTexts::files)
    {
        EXPECT_EQ (bytesOf (factoryFile (expected.name)), textOf (expected)) << expected.name;
        EXPECT_TRUE (DiskIdentity::of (factoryFile (expected.name)) == before[expected.name])
            << expected.name << " was written again";
    }

    EXPECT_TRUE (DiskIdentity::of (factoryFolder()) == folderBefore) << "an entry was made, renamed or removed";
}

// Each row damages all ten files in one way, then one construction must restore them all. The rows
// run in turn on the same folder, so each row starts from what the previous healing left.
TEST_F (FactoryPresetTest, OneConstructionHealsEachKindOfDamagedFactoryFile)
{
    // Lies outside the factory folder and is the target of the last row's link; the final check
    // shows that healing replaced the link and never wrote through it.
    const auto outside = home.getFolder().getChildFile ("elsewhere.json");

    struct Row
    {
        const char* damage;
        std::function<void (const juce::File& file, const std::string& text)> apply;
    };

    const Row rows[] = {
        { "deleted",                         [] (auto& file, auto&)      { ASSERT_TRUE (file.deleteFile()); } },
        { "emptied",                         [] (auto& file, auto&)      { writeFile (file, {}); } },
        { "one byte changed, same size",     [] (auto& file, auto& text) { auto edited = text;
                                                                           // Flipping the lowest bit of the middle byte keeps
                                                                           // the size, so only a comparison of the content can
                                                                           // notice it (a byte 0x22, for example, becomes
                                                                           // 0x23).
                                                                           edited[edited.size() / 2] ^= 1;
                                                                           writeFile (file, edited); } },
        { "cut short by one byte",           [] (auto& file, auto& text) { writeFile (file, text.substr (0, text.size() - 1)); } },
        { "the text followed by more",       [] (auto& file, auto& text) { writeFile (file, text + "\n"); } },
        { "the text with a byte-order mark", [] (auto& file, auto& text) { writeFile (file, "\xef\xbb\xbf" + text); } },
        { "a link to nothing",               [] (auto& file, auto&)      { ASSERT_TRUE (file.deleteFile());
                                                                           // The relative target resolves inside the factory
                                                                           // folder, where no Nowhere.json exists, so the link
                                                                           // dangles.
                                                                           ASSERT_EQ (symlink ("Nowhere.json", file.getFullPathName().toRawUTF8()), 0); } },
        { "a link to an edited file",        [&outside] (auto& file, auto&)
                                                                         { writeFile (outside, R"({"parameters": {}})");
                                                                           ASSERT_TRUE (file.deleteFile());
                                                                           // The false argument does not overwrite an existing
                                                                           // entry, which is why the file is deleted first; the
                                                                           // new link at the preset's name points to the edited
                                                                           // outside file.
                                                                           ASSERT_TRUE (outside.createSymbolicLink (file, false)); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.damage);

        for (const auto& expected : FactoryTexts::files)
        {
            const auto file = factoryFile (expected.name);
            row.apply (file, textOf (expected));
            // Makes sure each damage really took effect. Both conditions are needed because a
            // damaged entry can still read as the expected text while no longer being a plain
            // file.
            ASSERT_FALSE (bytesOf (file) == textOf (expected) && PresetFiles::isRegularFile (file));
        }

        log.clear();
        Processor healing;

        EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
        EXPECT_EQ (entryNamesIn (factoryFolder()), factoryFileNames()) << "a temporary file was left";

        for (const auto& expected : FactoryTexts::files)
        {
            const auto file = factoryFile (expected.name);
            EXPECT_EQ (bytesOf (file), textOf (expected)) << expected.name;
            // symlink_status does not follow links, so a link to a correct file still fails here;
            // each healed entry must be a regular file of its own.
            EXPECT_TRUE (std::filesystem::is_regular_file (std::filesystem::symlink_status (pathOf (file))))
                << expected.name << " is not a file of its own";
        }
    }

    EXPECT_EQ (bytesOf (outside), std::string (R"({"parameters": {}})")) << "written through the link";
}

// Opening a FIFO for reading blocks until a writer appears, so the healing must recognise the pipe
// from its kind and replace it without opening it. WatchedPipe counts any reads that do happen.
TEST_F (FactoryPresetTest, APipeInPlaceOfAFactoryFileIsReplacedWithoutBeingOpened)
{
    ASSERT_TRUE (factoryFile ("Glitch").deleteFile());
    const WatchedPipe pipe (factoryFile ("Glitch").getFullPathName().toStdString());
    ASSERT_TRUE (pipe.wasCreated());

    log.clear();
    Processor healing;

    EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
    EXPECT_EQ (pipe.getNumReads(), 0) << "the pipe was opened to be read";
    EXPECT_TRUE (PresetFiles::isRegularFile (factoryFile ("Glitch")));
    EXPECT_EQ (bytesOf (factoryFile ("Glitch")), textOf (FactoryTexts::files[9]));
    EXPECT_EQ (entryNamesIn (factoryFolder()), factoryFileNames());
}

TEST_F (FactoryPresetTest, LinksToIntactTextAndFoldersInPlaceOfFactoryFilesStay)
{
    // A link that leads to the very text is an intact factory file; a folder that holds
    // something cannot be replaced by a file, and construction goes on without it.
    const auto outside = home.getFolder().getChildFile ("Default copy.json");
    writeFile (outside, textOf (FactoryTexts::files[0]));
    ASSERT_TRUE (factoryFile ("Default").deleteFile());
    ASSERT_TRUE (outside.createSymbolicLink (factoryFile ("Default"), false));

    ASSERT_TRUE (factoryFile ("Glitch").deleteFile());
    ASSERT_TRUE (factoryFile ("Glitch").createDirectory());
    writeFile (factoryFile ("Glitch").getChildFile ("inside.txt"), "kept");

    // DiskIdentity::of uses lstat, so linkBefore describes the link entry itself and outsideBefore
    // describes its target; comparing both shows that neither was replaced or rewritten.
    const auto linkBefore = DiskIdentity::of (factoryFile ("Default"));
    const auto outsideBefore = DiskIdentity::of (outside);
    log.clear();

    Processor second;

    EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
    EXPECT_TRUE (DiskIdentity::of (factoryFile ("Default")) == linkBefore) << "the link was replaced";
    EXPECT_TRUE (DiskIdentity::of (outside) == outsideBefore) << "the linked file was written";
    // Loading through the link shows that the intact linked text counts as the Default preset.
    EXPECT_TRUE (presets.loadPreset ("Default"));

    EXPECT_EQ (bytesOf (factoryFile ("Glitch").getChildFile ("inside.txt")), std::string ("kept"));
    EXPECT_EQ (entryNamesIn (factoryFolder()), factoryFileNames()) << "a temporary file was left";
}
#endif

TEST_F (FactoryPresetTest, ConstructionWhileNothingCanBeWrittenKeepsEveryFactoryFileAsItWas)
{
    // An edited file shows that nothing was rewritten; the others must not end up empty.
    writeFile (factoryFile ("Default"), R"({"parameters": {"DEPTH_PARAM": 0.1}})");

    // Each limit runs against the same edited Default, and the snapshot is taken afresh each time.
    for (const rlim_t fileSizeLimit : { 0u, 40u })    // nothing at all, or the first 40 bytes only
    {
        SCOPED_TRACE (fileSizeLimit);
        const auto before = snapshotOf (presetFolder());
        log.clear();

        {
            // The limit is scoped to this block, so it is lifted before the checks below and
            // before constructedWithRoom.
            const ScopedFileSizeLimit limit (fileSizeLimit);
            ASSERT_TRUE (limit.isActive());

            Processor constructedOnAFullDisk;
            EXPECT_EQ (constructedOnAFullDisk.presetManager.currentPresetName, "Default");
        }

        EXPECT_EQ (log.getLines(), juce::StringArray { factoryLogLine });
        EXPECT_TRUE (snapshotOf (presetFolder()) == before) << "a file was changed, or a temporary file left";

        // All ten still load after each limited run, so none of them was left empty or cut short.
        for (const auto& expected : FactoryTexts::files)
            EXPECT_TRUE (presets.loadPreset (expected.name)) << expected.name;
    }

    // With the limit gone, construction rewrites the edited Default, which shows that the limited
    // runs left it alone only because nothing could be written.
    Processor constructedWithRoom;
    EXPECT_EQ (bytesOf (factoryFile ("Default")), std::string (FactoryTexts::files[0].text));
}

TEST_F (FactoryPresetTest, LoadingEachFactoryPresetGivesItsPlainValues)
{
    struct Row { const char* name; PlainValues values; };

    // The columns follow the order given for unusualSetting: speed in Hz, depth in %, waveform
    // index, smoothing in %, pan sync, tempo sync.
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
        // Each row starts from unusualSetting, so any value a preset failed to set would still
        // show the unusual value and fail the match.
        setPlainValues (processor, unusualSetting);

        EXPECT_TRUE (presets.loadPreset (row.name)) << row.name;
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), row.values)) << row.name;
        EXPECT_EQ (presets.currentPresetName, row.name);
    }
}

// Builds its own TemporaryHome instead of using the fixture, so the blocker file is in place
// before the first Processor is constructed.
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
    // The search is recursive and must find only the blocker, so no temporary file was left
    // anywhere under the preset folder.
    EXPECT_EQ (home.getPresetFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1)
        << "no stray temporary files";

    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), defaultSetting));
    EXPECT_EQ (processor.presetManager.currentPresetName, "Default");
    // Without a factory folder, "Default" is not known as a factory preset and the list is empty,
    // yet the name is still "Default" and the values are the defaults.
    EXPECT_FALSE (processor.presetManager.isFactoryPreset ("Default"));
    EXPECT_TRUE (processor.presetManager.getPresetList().isEmpty());
}
