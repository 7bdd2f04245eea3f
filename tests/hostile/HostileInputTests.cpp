#include "common/LogCapture.h"
#include "common/NativeFunctionCall.h"
#include "common/EditorTestAccess.h"
#include "presets/PresetNames.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <random>

/*  Hostile input at every door the plug-in has: the host's state blocks, preset files on
    disk, the page's native function arguments and preset names, the browser view's
    resource paths, and the files a dialog hands back. Every call must answer as it
    should (false, an empty answer, a logged miss), nothing may crash, and nothing
    outside the preset folder's "Factory" and "User" folders may change: each test
    plants sentinel files all around HOME and compares the whole tree afterwards.

    The cases here are the ones the preset, state and editor tests do not already
    cover; the sanitizer run builds this program with AddressSanitizer and
    UndefinedBehaviorSanitizer, where an over-read or undefined behaviour ends it.
*/
namespace
{
    using namespace PresetTest;
    using Editor = BrenvikTremoloAudioProcessorEditor;
    using Access = BrenvikTremoloAudioProcessorEditorTestAccess;

    const juce::String plantedPreset = R"({"parameters": {"DEPTH_PARAM": 0.01, "SPEED_PARAM": 1.0}})";

    /** A temporary root folder holding HOME and a working folder, with sentinel files at
        every level around the preset folder. Only the preset folder's "Factory" and
        "User" sub-folders may change while it lives.
    */
    class SentinelTree
    {
    public:
        SentinelTree()
            : root (juce::File::createTempFile ("quivera-sentinels")),
              home (root.getChildFile ("home")),
              workingFolder (root.getChildFile ("working folder"))
        {
            if (const char* previous = std::getenv ("HOME"))
                previousHome = previous;

            home.createDirectory();
            workingFolder.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            workingFolder.setAsCurrentWorkingDirectory();

            // A valid preset wherever a path could lead, so that reading one would show
            // in the parameters, and other files beside them.
            for (const auto& folder : { root, home, home.getChildFile ("Library"), home.getChildFile ("Library/Quivera"),
                                        getPresetFolder(), workingFolder, root.getChildFile ("etc") })
            {
                folder.createDirectory();
                folder.getChildFile ("victim.json").replaceWithText (plantedPreset);
                folder.getChildFile ("passwd").replaceWithText ("root:x:0:0::/root:/bin/sh\n");
            }

            home.getChildFile (".bashrc").replaceWithText ("export QUIVERA_SENTINEL=1\n");
        }

        ~SentinelTree()
        {
            previousWorkingFolder.setAsCurrentWorkingDirectory();

            if (previousHome.isNotEmpty())
                setenv ("HOME", previousHome.toRawUTF8(), 1);

            root.deleteRecursively();
        }

        juce::File getPresetFolder() const    { return home.getChildFile ("Library/Quivera/Presets"); }

        /** Every file and folder under the root, with its bytes, except inside "Factory" and "User". */
        std::map<juce::String, std::string> snapshot() const
        {
            auto all = snapshotOf (root);
            const auto presets = getPresetFolder().getRelativePathFrom (root);

            for (auto it = all.begin(); it != all.end();)
            {
                const auto& path = it->first;
                const auto mayChange = path.startsWith (presets + "/Factory") || path.startsWith (presets + "/User");
                it = mayChange ? all.erase (it) : std::next (it);
            }

            return all;
        }

        const juce::File root, home, workingFolder;

    private:
        const juce::File previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
        juce::String previousHome;
    };

    /** Both are true of the parameters after any input: the engine gets numbers it can use. */
    ::testing::AssertionResult parametersAreSane (Processor& processor)
    {
        for (const auto* id : parameterIds)
        {
            auto* parameter = processor.apvts.getParameter (id);
            const auto normalised = parameter->getValue();
            const auto plain = processor.apvts.getRawParameterValue (id)->load();
            const auto& range = parameter->getNormalisableRange();

            if (! (normalised >= 0.0f && normalised <= 1.0f && plain >= range.start && plain <= range.end))
                return ::testing::AssertionFailure() << id << " is " << plain << " (normalised " << normalised << ")";
        }

        return ::testing::AssertionSuccess();
    }

    std::string randomBytes (std::mt19937& random, size_t size)
    {
        std::string bytes (size, '\0');

        for (auto& byte : bytes)
            byte = (char) std::uniform_int_distribution<int> (0, 255) (random);

        return bytes;
    }

    juce::MemoryBlock stateOf (Processor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock framedState (const std::string& text, juce::uint32 lengthWord, const std::string& after = std::string (1, '\0'))
    {
        juce::MemoryBlock block;
        block.append ("VC2!", 4);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (lengthWord);
        block.append (&littleEndian, 4);
        block.append (text.data(), text.size());
        block.append (after.data(), after.size());
        return block;
    }
}

//==============================================================================
/** A processor and the editor a host would make for it, in HOME inside a sentinel tree. */
class HostileInput  : public ::testing::Test
{
protected:
    HostileInput()
    {
        // See EditorFixture: the browser view's helper process cannot start from a test
        // program, and writing to its pipe must not end this one.
        std::signal (SIGPIPE, SIG_IGN);

        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        access = std::make_unique<Access> (*editor);
        options = std::make_unique<juce::WebBrowserComponent::Options> (access->createBrowserOptions());
        before = sentinels.snapshot();
    }

    void TearDown() override
    {
        EXPECT_TRUE (parametersAreSane (processor));
        EXPECT_TRUE (sentinels.snapshot() == before) << "a file outside the preset library was created, changed or removed";
    }

    /** Calls a native function as the browser view would and returns its one answer. */
    juce::var call (const char* name, const juce::Array<juce::var>& arguments)
    {
        return callNativeFunction (*options, name, arguments);
    }

    /** Puts the processor into a known setting under a known name, far from the planted preset's. */
    void makeKnownState()
    {
        setPlainValues (processor, unusualSetting);
        presets.currentPresetName = "Before";
        log.clear();
    }

    bool isKnownState()
    {
        return plainValuesMatch (plainValuesOf (processor), unusualSetting) && presets.currentPresetName == "Before";
    }

    juce::File userFolder() const    { return sentinels.getPresetFolder().getChildFile ("User"); }

    SentinelTree sentinels;
    LogCapture log;
    Processor processor;
    BrenvikPresetManager& presets = processor.presetManager;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Access> access;
    std::unique_ptr<juce::WebBrowserComponent::Options> options;
    std::map<juce::String, std::string> before;
};

//==============================================================================
TEST_F (HostileInput, StateBlockCutAnywhereChangesNothingUntilOnlyTheZeroByteIsMissing)
{
    Processor elsewhere;
    setPlainValues (elsewhere, { 17.3f, 12.5f, 4.0f, 91.2f, 0.0f, 1.0f });
    elsewhere.presetManager.currentPresetName = "Elsewhere";
    const auto valid = stateOf (elsewhere);
    const auto textSize = valid.getSize() - 9;

    makeKnownState();
    const auto known = stateOf (processor);

    for (size_t size = 0; size < valid.getSize(); ++size)
    {
        SCOPED_TRACE ("the first " + std::to_string (size) + " of " + std::to_string (valid.getSize()) + " bytes");
        processor.setStateInformation (valid.getData(), (int) size);

        if (size < 8 + textSize)
        {
            ASSERT_TRUE (stateOf (processor) == known) << "an unfinished state changed the plug-in";
        }
        else
        {
            // The whole text is there; the length word bounds it, so the zero byte is not needed.
            EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), { 17.3f, 12.5f, 4.0f, 91.2f, 0.0f, 1.0f }));
            EXPECT_EQ (presets.currentPresetName, "Elsewhere");
        }
    }

    // A size that no block has.
    makeKnownState();
    processor.setStateInformation (valid.getData(), -1);
    processor.setStateInformation (valid.getData(), std::numeric_limits<int>::min());
    EXPECT_TRUE (isKnownState());
}

TEST_F (HostileInput, RandomBytesAsAStateBlockChangeNothing)
{
    makeKnownState();
    const auto known = stateOf (processor);
    std::mt19937 random (20240611);

    // Pure noise, noise behind the right magic with a random length word, and noise behind
    // the magic with a length word that fits. With this fixed seed none of it is XML.
    for (int i = 0; i < 600; ++i)
    {
        const auto size = std::uniform_int_distribution<size_t> (0, 4096) (random);
        auto bytes = randomBytes (random, size);

        juce::MemoryBlock block;

        switch (i % 3)
        {
            case 0:  block.append (bytes.data(), bytes.size()); break;
            case 1:  block = framedState (bytes, (juce::uint32) random(), {}); break;
            default: block = framedState (bytes, (juce::uint32) bytes.size()); break;
        }

        processor.setStateInformation (block.getData(), (int) block.getSize());
        ASSERT_TRUE (stateOf (processor) == known) << "block " << i << " of " << block.getSize() << " bytes changed the plug-in";
    }

    EXPECT_TRUE (log.getLines().isEmpty()) << "a refused state is silent: " << log.getLines().joinIntoString ("\n");
}

TEST_F (HostileInput, HugeLengthWordsAreBoundedByTheBlock)
{
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters currentPreset="Bounded">)"
                             R"(<PARAM id="DEPTH_PARAM" value="12.5"/></Parameters>)";

    for (const auto lengthWord : { 0x7fffffffu, 0x7ffffff0u, (juce::uint32) text.size() + 1, (juce::uint32) text.size() + 4096 })
    {
        SCOPED_TRACE (lengthWord);
        makeKnownState();

        // The text, its zero byte, then bytes that are no part of it.
        const auto block = framedState (text, lengthWord, std::string (1, '\0') + "<trailing junk & more");
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (presets.currentPresetName, "Bounded");
        EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 12.5f);
    }
}

TEST_F (HostileInput, StateWithAHugeOrHostilePresetNameIsOnlyALabel)
{
    const auto hugeName = juce::String::repeatedString ("x", 4 * 1024 * 1024);

    for (const auto& name : { hugeName, juce::String ("../../../../victim"), juce::String ("line\nbreak"),
                              sentinels.home.getChildFile ("victim").getFullPathName() })
    {
        SCOPED_TRACE (name.substring (0, 40).toStdString());
        makeKnownState();

        juce::XmlElement xml ("Parameters");
        xml.setAttribute ("currentPreset", name);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        ASSERT_EQ (presets.currentPresetName, name);
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));

        // The page reads the name back and acts on it: never on a file outside the library.
        EXPECT_EQ (call ("getCurrentPreset", {}).toString(), name);
        EXPECT_EQ (call ("selectNextPreset", {}).toString(), "Auto-Pan") << "an unlisted name steps to the first";
        EXPECT_FALSE ((bool) call ("loadPreset", { name }));
        EXPECT_FALSE ((bool) call ("deletePreset", { name }));
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));

        // And the label travels on with the next saved state.
        Processor next;
        const auto saved = stateOf (processor);
        next.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (next.presetManager.currentPresetName, name);
    }
}

//==============================================================================
namespace
{
    std::string utf16LittleEndian (const std::string& ascii)
    {
        std::string bytes = "\xff\xfe";

        for (auto c : ascii)
            bytes += std::string { c, '\0' };

        return bytes;
    }

    std::string nested (const char* open, const char* close, int levels, const std::string& inside)
    {
        std::string text;

        for (int i = 0; i < levels; ++i)
            text += open;

        text += inside;

        for (int i = 0; i < levels; ++i)
            text += close;

        return text;
    }

    struct PresetFileCase
    {
        std::string what;
        std::string bytes;
        std::optional<bool> applied;        // none: either, as long as what is applied is sane
        std::optional<float> depthAfter;    // percent, when applied
    };

    std::vector<PresetFileCase> hostilePresetFiles()
    {
        std::mt19937 random (7);
        const std::string depth35 = R"("parameters": {"DEPTH_PARAM": 0.35})";

        return {
            { "binary junk",                     randomBytes (random, 4096),                              false, {} },
            { "zero bytes only",                 std::string (1024, '\0'),                                false, {} },
            // What is not UTF-8 to JUCE's own test is read as 8-bit text, as JUCE reads it.
            { "a sequence cut off at the end",   "{" + depth35 + "} \xe2\x82",                             true, 35.0f },
            { "an overlong zero byte",           "{" + depth35 + ", \"plugin\": \"\xc0\x80\"}",           true, 35.0f },
            { "a code point beyond U+10FFFF",    "{" + depth35 + ", \"plugin\": \"\xf4\x90\x80\x80\"}",   true, 35.0f },
            { "a five-byte sequence",            "{" + depth35 + ", \"plugin\": \"\xf8\x88\x80\x80\x80\"}", true, 35.0f },
            // JUCE's test passes these, but a byte that it takes for a continuation byte is
            // none; its readers would get out of step, and could step past the end of the text.
            // They are read as 8-bit text too.
            { "a lead byte right before the closing quote",
                                                 "{" + depth35 + ", \"plugin\": \"\xe5\"}",               true, 35.0f },
            { "a lead byte at the end that steps past it",
                                                 "{" + depth35 + ", \"plugin\": \"x\xe5\"\xc9",           false, {} },
            { "a zero byte taken as a continuation byte",
                                                 "{" + depth35 + ", \"plugin\": \"\xe5\x90" + std::string (1, '\0') + "\"}",
                                                                                                           false, {} },
            { "UTF-16 with an unpaired surrogate", utf16LittleEndian ("{" + depth35 + ", \"plugin\": \"") + std::string ("\x00\xd8", 2) + utf16LittleEndian ("\"}").substr (2),
                                                 {}, {} },
            { "objects nested as deep as a preset may go",
              "{" + depth35 + ", \"customState\": " + nested ("{\"a\": ", "}", 255, "1") + "}",          true, 35.0f },
            { "objects nested one level deeper",
              "{" + depth35 + ", \"customState\": " + nested ("{\"a\": ", "}", 256, "1") + "}",          false, {} },
            { "arrays nested deep in a parameter value",
              R"({"parameters": {"DEPTH_PARAM": )" + nested ("[", "]", 200, "0.9") + "}}",               true, 0.0f },
            { "an integer too long for any number type",
              R"({"parameters": {"DEPTH_PARAM": 123456789012345678901234567890}})",                      true, {} },
            { "an exponent too long for an int",
              R"({"parameters": {"DEPTH_PARAM": 1e-999553085804, "SMOOTHING_PARAM": 1e999553085804}})",  true, {} },
            { "a number of a hundred thousand digits",
              R"({"parameters": {"DEPTH_PARAM": 0.)" + std::string (100000, '3') + "}}",                 true, {} },
            { "a parameter given as text of a hundred thousand digits",
              R"({"parameters": {"DEPTH_PARAM": "0.)" + std::string (100000, '3') + "\"}}",              true, {} },
            { "a string of eight megabytes",
              "{" + depth35 + ", \"plugin\": \"" + std::string (8 * 1024 * 1024, 'q') + "\"}",          true, 35.0f },
            { "a key of a megabyte",
              R"({"parameters": {")" + std::string (1024 * 1024, 'K') + R"(": 1, "DEPTH_PARAM": 0.35}})", true, 35.0f },
        };
    }
}

TEST_F (HostileInput, PresetFilesOfEveryKindOfBadContentAnswerAndLeaveASaneSetting)
{
    const auto file = userFolder().getChildFile ("Hostile.json");

    for (const auto& row : hostilePresetFiles())
    {
        SCOPED_TRACE (row.what);
        ASSERT_TRUE (userFolder().createDirectory());
        ASSERT_TRUE (file.replaceWithData (row.bytes.data(), row.bytes.size()));

        for (const auto byName : { true, false })
        {
            SCOPED_TRACE (byName ? "loadPreset" : "loadPresetFromFile");
            makeKnownState();

            const auto applied = byName ? presets.loadPreset ("Hostile") : presets.loadPresetFromFile (file);

            EXPECT_TRUE (parametersAreSane (processor));

            if (row.applied.has_value())
            {
                EXPECT_EQ (applied, *row.applied);
            }

            if (applied)
            {
                EXPECT_EQ (presets.currentPresetName, "Hostile");

                if (row.depthAfter.has_value())
                {
                    EXPECT_NEAR (plainValuesOf (processor)[1], *row.depthAfter, 1.0e-3f);
                }
            }
            else
            {
                EXPECT_TRUE (isKnownState()) << "a refused file changed the setting or the name";

                const auto expectedLog = byName ? juce::StringArray()
                                                : juce::StringArray { "[PresetManager] Failed to parse preset file: " + file.getFullPathName() };
                EXPECT_EQ (log.getLines(), expectedLog);
            }
        }
    }
}

TEST_F (HostileInput, LinksInTheUserFolderAreReplacedOrRemovedNeverWrittenThrough)
{
    const auto outside = sentinels.root.getChildFile ("victim.json");
    const auto link = userFolder().getChildFile ("Linked.json");
    ASSERT_TRUE (userFolder().createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    // Reading through a link is what any program does with it.
    makeKnownState();
    EXPECT_TRUE (presets.loadPreset ("Linked"));
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 1.0f);

    // Saving replaces the link with a file of its own; the file it pointed at is untouched.
    EXPECT_TRUE (presets.savePreset ("Linked"));
    EXPECT_FALSE (link.isSymbolicLink());
    EXPECT_TRUE (link.existsAsFile());

    // Deleting a link removes the link, not its target.
    ASSERT_TRUE (link.deleteFile());
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    EXPECT_TRUE (presets.deletePreset ("Linked"));
    EXPECT_FALSE (link.exists());
    EXPECT_TRUE (outside.existsAsFile());
}

//==============================================================================
namespace
{
    /** Every kind of value the page's bridge could hand a native function. Not a number
        and infinity cannot come: the page's calls travel as JSON, which has neither.
    */
    std::vector<std::pair<std::string, juce::var>> argumentsOfEveryType()
    {
        juce::Array<juce::var> array { 1, "two", juce::var() };
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", "Default");
        const unsigned char allOnes[] = { 0xff, 0xff, 0xff };

        return {
            { "null",                    juce::var() },
            { "undefined",               juce::var::undefined() },
            { "false",                   false },
            { "zero",                    0 },
            { "a negative integer",      -1 },
            { "a 64-bit integer",        (juce::int64) 0x7fffffffffffffffLL },
            { "a fraction",              0.5 },
            { "a huge number",           1.0e300 },
            { "an empty text",           "" },
            { "a blank",                 " " },
            { "a text of a megabyte",    juce::String::repeatedString ("n", 1024 * 1024) },
            { "a path upwards",          "../../../../victim" },
            { "an absolute path",        "/etc/passwd" },
            { "a home-folder path",      "~/victim" },
            { "a control character",     "bell\a" },
            { "an array",                array },
            { "an empty array",          juce::Array<juce::var>() },
            { "an object",               juce::var (object) },
            { "binary data",             juce::var (allOnes, sizeof (allOnes)) },   // "////" as text
        };
    }
}

TEST_F (HostileInput, NativeFunctionsAnswerArgumentsOfEveryTypeWithTheirOwnKindOfAnswer)
{
    for (const auto& [what, argument] : argumentsOfEveryType())
    {
        SCOPED_TRACE (what);
        const auto name = argument.toString();
        const auto isUsableName = PresetNames::canBeSaved (name);

        for (const juce::Array<juce::var>& arguments : { juce::Array<juce::var> { argument },
                                                          juce::Array<juce::var> { argument, argument, "Default" } })
        {
            makeKnownState();

            // Only a name that is one plain file name can reach a file, and that file is in
            // the user folder (the sentinels show that no other file was touched).
            const auto saved = call ("savePreset", arguments);
            ASSERT_TRUE (saved.isBool());
            EXPECT_EQ ((bool) saved, isUsableName);

            if (isUsableName)
            {
                EXPECT_TRUE (userFolder().getChildFile (name + ".json").existsAsFile());
            }

            const auto loaded = call ("loadPreset", arguments);
            ASSERT_TRUE (loaded.isBool());
            EXPECT_EQ ((bool) loaded, isUsableName);

            const auto isFactory = call ("isFactoryPreset", arguments);
            ASSERT_TRUE (isFactory.isBool());
            EXPECT_FALSE ((bool) isFactory);

            const auto deleted = call ("deletePreset", arguments);
            ASSERT_TRUE (deleted.isBool());
            EXPECT_EQ ((bool) deleted, isUsableName);
            EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);

            // A name that is refused is logged, in a form that cannot forge log lines.
            if (! isUsableName && name.isNotEmpty())
            {
                EXPECT_TRUE (log.getLines().contains ("[PresetManager] Invalid preset name: " + PresetNames::forLog (name)));
            }

            // The functions that read no argument ignore whatever comes.
            EXPECT_EQ (call ("getPluginVersion", arguments).toString(), "1.4.7");
            EXPECT_TRUE (call ("getCurrentPreset", arguments).isString());
            EXPECT_TRUE (call ("selectNextPreset", arguments).isString());
            EXPECT_TRUE (call ("selectPreviousPreset", arguments).isString());

            const auto list = call ("getPresetList", arguments);
            ASSERT_TRUE (list.isArray());
            EXPECT_EQ (list.size(), 10) << "the factory presets, and nothing the calls above left behind";
        }
    }
}

TEST_F (HostileInput, DialogsThatReturnHostileFileNamesTouchNothingOutsideTheLibrary)
{
    // A folder of the user's own, outside the preset library, where the dialogs point.
    const auto elsewhere = sentinels.root.getChildFile ("chosen");
    ASSERT_TRUE (elsewhere.createDirectory());
    before = sentinels.snapshot();

    const auto closeSaveDialog = [this] (const juce::File& chosen)
    {
        std::vector<juce::var> answers;
        access->saveDialogCallback ({ chosen }, [&answers] (juce::var answer) { answers.push_back (answer); });
        EXPECT_EQ (answers.size(), 1u);
        return answers.empty() ? juce::var() : answers.front();
    };

    // Names that a typed file name turns into: a control character, too long.
    for (const auto& fileName : { juce::String ("tab\there.json"), juce::String::repeatedString ("a", 300) + ".json" })
    {
        SCOPED_TRACE (fileName.toStdString());
        makeKnownState();

        const auto answer = closeSaveDialog (elsewhere.getChildFile (fileName));

        EXPECT_FALSE ((bool) answer["success"]);
        EXPECT_EQ (answer["name"].toString(), juce::String());
        EXPECT_EQ (presets.currentPresetName, "Before");
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
    }

    // Names that look like a parent folder or a home folder are plain names: the preset
    // lands in the user folder (and the sentinels show that nothing else was touched).
    for (const auto& name : { juce::String (".."), juce::String ("~root") })
    {
        SCOPED_TRACE (name.toStdString());
        makeKnownState();

        const auto answer = closeSaveDialog (elsewhere.getChildFile (name + ".json"));

        EXPECT_TRUE ((bool) answer["success"]);
        EXPECT_EQ (answer["name"].toString(), name);
        EXPECT_EQ (presets.currentPresetName, name);
        EXPECT_TRUE (presets.deletePreset (name));
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
    }

    // Files that hold no preset, wherever they lie.
    const auto junk = elsewhere.getChildFile ("junk.json");
    std::mt19937 random (3);
    const auto junkBytes = randomBytes (random, 2048);
    ASSERT_TRUE (junk.replaceWithData (junkBytes.data(), junkBytes.size()));
    before = sentinels.snapshot();

    for (const auto& chosen : { junk, elsewhere, elsewhere.getChildFile ("missing.json"), sentinels.root.getChildFile ("etc/passwd") })
    {
        SCOPED_TRACE (chosen.getFullPathName().toStdString());
        makeKnownState();

        std::vector<juce::var> answers;
        access->loadDialogCallback ({ chosen }, [&answers] (juce::var answer) { answers.push_back (answer); });

        ASSERT_EQ (answers.size(), 1u);
        EXPECT_FALSE ((bool) answers.front()["success"]);
        EXPECT_EQ (answers.front()["name"].toString(), juce::String());
        EXPECT_TRUE (isKnownState());
    }
}

//==============================================================================
TEST_F (HostileInput, ResourcePathsThatAreNotServedAreLoggedAndAnsweredWithNothing)
{
    const juce::String paths[] = {
        "/" + juce::String::repeatedString ("a", 65535),
        "/index.html" + juce::String::repeatedString ("/", 100000),
        juce::String::repeatedString ("/..", 10000) + "/index.html",
        "/%69ndex.html",
        "/index%2ehtml",
        "%2Findex.html",
        "/img%2Fpaper.jpg",
        "/index.html%00",
        "/index.html%00.png",
        "/../index.html",
        "/img/../../index.html",
        "/../../../../etc/passwd",
        "/..%2f..%2fetc%2fpasswd",
        "/./index.html",
        "//index.html",
        "/img/./paper.jpg",
        "\\index.html",
        "/img\\paper.jpg",
        "/..",
        "..",
        "/",                                                            // served: the one control row
        juce::String::fromUTF8 ("/\xc4\xb1ndex.html"),                  // a dotless i
        juce::String::fromUTF8 ("/index.html\xe2\x80\x8b"),             // a zero-width space
        juce::String::fromUTF8 ("\xef\xbc\x8findex.html"),              // a full-width solidus
        sentinels.home.getChildFile ("victim.json").getFullPathName(),
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.substring (0, 60).toStdString());
        log.clear();

        const auto resource = access->getResource (path);

        if (path == "/")
        {
            EXPECT_TRUE (resource.has_value());
            continue;
        }

        EXPECT_FALSE (resource.has_value());
        EXPECT_EQ (log.getLines(), juce::StringArray { "Resource not found: " + path });
    }

    // The provider gets a juce::String, which ends at a zero character: a path with a zero
    // byte in it reaches the provider only up to that byte, and is answered for that.
    const char withZeroByte[] = "/index.html\0/../../etc/passwd";
    const auto truncated = juce::String::fromUTF8 (withZeroByte, (int) sizeof (withZeroByte) - 1);
    EXPECT_EQ (truncated, "/index.html");
    EXPECT_EQ (access->getResource (truncated)->mimeType, "text/html");
}
