/*
 * Tests the preset manager's saving, loading, deleting and name lookup against temporary factory
 * and user folders, and the SafeText helpers that decide how preset file bytes are decoded and how
 * deep their JSON may nest. The fixture tests start from PresetLibraryTest's processor, preset
 * manager and captured log. They set parameters, write or remove files, call one manager entry
 * point, then check the returned flag, the exact log lines, the bytes left on disk, the current
 * preset name and the processor's plain values. The SafeText tests feed rows of bytes or text
 * straight to its functions and compare each answer with the expected flag or text.
 */
#include "PresetTestSupport.h"

#include "common/ScopedFileSizeLimit.h"
#include "presets/SafeText.h"

#include <random>

using namespace PresetTest;

namespace
{
    // Adds one shared refusal check to the library fixture, so the tests whose user file must be
    // refused all hold it to the same rule.
    class PresetFileTest  : public PresetLibraryTest
    {
    protected:
        /** Loads the user file of this name by its name and as a chosen file, and expects
            neither to apply it: by name silently, from the file with the parse message,
            and the setting and the current name as they were.
        */
        void expectUserFileIsNoPreset (const juce::String& name)
        {
            const auto file = userFile (name);
            // Snapshots taken before either load attempt, so the checks at the end can show that
            // neither attempt changed the parameters or the current name.
            const auto setting = plainValuesOf (processor);
            const auto currentName = presets.currentPresetName;
            // Cleared so the by-name check sees only what loadPreset itself logs.
            log.clear();

            EXPECT_FALSE (presets.loadPreset (name));
            EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");

            EXPECT_FALSE (presets.loadPresetFromFile (file));
            // The file path must leave exactly this one line, with the full path in it.
            EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Failed to parse preset file: " + file.getFullPathName() });

            EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), setting));
            EXPECT_EQ (presets.currentPresetName, currentName);
        }
    };

    // The exact bytes savePreset writes for the processor's starting setting: normalised values in
    // the processor's parameter order, then version and plugin. Any change in number formatting,
    // key order or spacing fails the save test.
    const char* const defaultUserText =
        R"({"parameters": {"SPEED_PARAM": 0.22110553085804, "DEPTH_PARAM": 0.75, "WAVEFORM_PARAM": 0.0, )"
        R"("SMOOTHING_PARAM": 0.300000011920929, "PAN_SYNC_PARAM": 0.0, "TEMPO_SYNC_PARAM": 0.0}, )"
        R"("version": "1.0.0", "plugin": "Quivera"})";
}

//==============================================================================
TEST_F (PresetFileTest, EmptyNameIsRefusedSilentlyEverywhere)
{
    log.clear();

    // The empty name is refused before any file work: nothing is logged, and the check below shows
    // the user folder was never even created.
    EXPECT_FALSE (presets.savePreset (""));
    EXPECT_FALSE (presets.loadPreset (""));
    EXPECT_FALSE (presets.deletePreset (""));

    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
    EXPECT_FALSE (userFolder().exists());
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (PresetFileTest, SavingWritesTheUserFileInHostOrderAndMakesTheNameCurrent)
{
    // With the preset folders gone, savePreset must create the user folder itself.
    ASSERT_TRUE (presetFolder().deleteRecursively());
    log.clear();

    EXPECT_TRUE (presets.savePreset ("My Preset"));

    // The processor still holds its starting values, so the file must match defaultUserText byte
    // for byte.
    EXPECT_EQ (bytesOf (userFile ("My Preset")), std::string (defaultUserText));
    EXPECT_EQ (presets.currentPresetName, "My Preset");
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset saved: My Preset" });
    // The search is not recursive and counts folders as well as files, so any stray entry beside
    // the preset would raise the count.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
        << "the temporary file is gone";
}

TEST_F (PresetFileTest, SavingUnderAFactoryNameIsRefusedWithItsMessage)
{
    // Kept so the refused save can be shown to have left the factory file untouched.
    const auto factoryBytes = bytesOf (factoryFile ("Glitch"));
    // A setting unlike the factory one, so a write that slipped through would change the bytes.
    setPlainValues (processor, unusualSetting);
    log.clear();

    EXPECT_FALSE (presets.savePreset ("Glitch"));

    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Cannot overwrite factory preset: Glitch" });
    EXPECT_EQ (bytesOf (factoryFile ("Glitch")), factoryBytes);
    EXPECT_FALSE (userFile ("Glitch").exists());
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (PresetFileTest, SavingTwiceReplacesTheFirstFile)
{
    setNormalised (processor, ParameterIds::DEPTH_PARAM, 0.2f);
    EXPECT_TRUE (presets.savePreset ("Twice"));

    setNormalised (processor, ParameterIds::DEPTH_PARAM, 0.4f);
    EXPECT_TRUE (presets.savePreset ("Twice"));

    // Parsed rather than compared as bytes: the var holds a double, cast to float so that 0.4f,
    // once widened, compares equal.
    const auto saved = juce::JSON::parse (userFile ("Twice").loadFileAsString());
    EXPECT_FLOAT_EQ ((float) (double) saved["parameters"]["DEPTH_PARAM"], 0.4f);
    // The second save replaced the file in place, leaving no second entry beside it.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (PresetFileTest, SwitchLoadedWithAnInBetweenValueIsSavedWithThatValue)
{
    // PAN_SYNC 0.7 lies between a switch's off and on values, and TEMPO_SYNC 2 lies above the
    // normalised range.
    writeFile (userFile ("Between"), R"({"parameters": {"PAN_SYNC_PARAM": 0.7, "TEMPO_SYNC_PARAM": 2}})");
    ASSERT_TRUE (presets.loadPreset ("Between"));
    // Index 4 is PAN_SYNC in the order the saved file lists the parameters; after loading 0.7 the
    // switch reads as on.
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[4], 1.0f);

    ASSERT_TRUE (presets.savePreset ("Between Again"));

    // The file keeps the stored 0.7, not the 1.0 the switch shows: as a float widened to double it
    // prints as 0.699999988079071. The out-of-range 2 is saved as 1.0.
    const juce::String saved (bytesOf (userFile ("Between Again")));
    EXPECT_TRUE (saved.contains (R"("PAN_SYNC_PARAM": 0.699999988079071,)")) << saved;
    EXPECT_TRUE (saved.contains (R"("TEMPO_SYNC_PARAM": 1.0})")) << saved;
}

TEST_F (PresetFileTest, FailedWriteAnswersFalseSilentlyAndKeepsTheName)
{
    // A plain file sits where the user folder belongs, so the folder cannot be created and the
    // write must fail.
    writeFile (userFolder(), "a file where the user folder belongs");
    log.clear();

    EXPECT_FALSE (presets.savePreset ("Nowhere"));

    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (PresetFileTest, SaveThatCannotBeWrittenAnswersFalseAndTheOldPresetSurvivesAndLoads)
{
    // The rows' file size limits make a write fail outright or part way through.
    struct Row { const char* what; rlim_t fileSizeLimit; };

    const Row rows[] = {
        { "no byte can be written",  0 },
        { "the write is cut short",  40 },     // a preset file is about 200 bytes long
    };

    setPlainValues (processor, unusualSetting);
    // Saved before any limit is set, with the unusual setting, so its bytes and values can be
    // checked after each failed overwrite.
    ASSERT_TRUE (presets.savePreset ("Keep"));
    const auto keptBytes = bytesOf (userFile ("Keep"));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Reset each round, so a save that wrongly succeeded would show up as a changed name or
        // changed values.
        setPlainValues (processor, defaultSetting);
        presets.currentPresetName = "Current";
        log.clear();

        {
            // The limit ends with this block, so the reads and the load below run without it.
            const ScopedFileSizeLimit limit (row.fileSizeLimit);
            // If no limit could be set, the saves would succeed, so this stops the row instead of
            // letting the checks fail for the wrong reason.
            ASSERT_TRUE (limit.isActive());

            // Both an overwrite of an existing preset and a save under a new name must fail.
            EXPECT_FALSE (presets.savePreset ("Keep"));
            EXPECT_FALSE (presets.savePreset ("New"));
        }

        EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
        EXPECT_EQ (presets.currentPresetName, "Current");
        EXPECT_EQ (bytesOf (userFile ("Keep")), keptBytes);
        // Neither New.json nor a partly written temporary file may remain.
        EXPECT_EQ (entryNamesIn (userFolder()), juce::StringArray { "Keep.json" }) << "no temporary file is left";

        // The old preset still loads with the values it was saved with.
        EXPECT_TRUE (presets.loadPreset ("Keep"));
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
    }
}

//==============================================================================
TEST_F (PresetFileTest, SavedPresetLoadsBackEveryPlainValue)
{
    // Plain units, with 1.0 and 0.0 for the two switches.
    const PlainValues setting { 12.3f, 42.5f, 5.0f, 88.8f, 1.0f, 0.0f };
    setPlainValues (processor, setting);
    ASSERT_TRUE (presets.savePreset ("Round Trip"));

    // Setting and name are disturbed, so the load has to restore both.
    setPlainValues (processor, unusualSetting);
    presets.currentPresetName = "Other";
    log.clear();

    EXPECT_TRUE (presets.loadPreset ("Round Trip"));

    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), setting));
    EXPECT_EQ (presets.currentPresetName, "Round Trip");
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset loaded: Round Trip" });
}

TEST_F (PresetFileTest, LoadingPrefersTheFactoryFileOverAUserFileOfTheSameName)
{
    writeFile (userFile ("Default"), R"({"parameters": {"DEPTH_PARAM": 0.1}})");
    setPlainValues (processor, unusualSetting);

    // Loading by name takes the factory file first, so the user file's DEPTH 0.1 is never applied.
    EXPECT_TRUE (presets.loadPreset ("Default"));
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), defaultSetting));
}

TEST_F (PresetFileTest, FileWithAnEmptyObjectLoadsAndOnlyChangesTheName)
{
    // An object with no parameters key still loads and logs, but it changes no parameter.
    writeFile (userFile ("Empty"), "{}");
    setPlainValues (processor, unusualSetting);
    log.clear();

    EXPECT_TRUE (presets.loadPreset ("Empty"));

    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
    EXPECT_EQ (presets.currentPresetName, "Empty");
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset loaded: Empty" });
}

TEST_F (PresetFileTest, TextThatIsNoPresetObjectFailsSilentlyByNameAndWithAMessageFromAFile)
{
    // Text that is no JSON, a JSON array rather than an object, and an empty file.
    const char* const contents[] = { "not JSON at all", "[1, 2, 3]", "" };

    for (auto* content : contents)
    {
        SCOPED_TRACE (content);
        const auto file = userFile ("Broken");
        writeFile (file, content);
        ASSERT_TRUE (file.existsAsFile());

        setPlainValues (processor, unusualSetting);
        // A name that is not Default, so the check can tell that the failed load kept it.
        presets.currentPresetName = "Before";

        expectUserFileIsNoPreset ("Broken");
    }
}

namespace
{
    // Writes the bytes as given, with no text conversion, creating the parent folder first;
    // answers whether the write succeeded.
    bool writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        return file.replaceWithData (bytes.data(), bytes.size());
    }

    // Gives ASCII input the UTF-16 little-endian byte-order mark and a zero high byte per
    // character, so "ab" becomes FF FE 61 00 62 00.
    std::string utf16LittleEndian (const std::string& ascii)
    {
        std::string bytes = "\xff\xfe";

        for (auto c : ascii)
            bytes += std::string { c, '\0' };

        return bytes;
    }
}

TEST_F (PresetFileTest, FilesInAnyEncodingThatJuceReadsLoadWithTheTextItReads)
{
    // The custom state is handed over as read, so it shows how the file's text was decoded.
    juce::String customState;
    // The manager hands the parsed customState var to this callback, and the test keeps it as
    // text.
    presets.setCustomState = [&customState] (const juce::var& state) { customState = state.toString(); };

    // The row's bytes go raw into two string values: the note's bytes help decide how the whole
    // file is decoded, and the state shows the result.
    const auto presetWith = [] (const std::string& note, const std::string& state)
    {
        return R"({"parameters": {"DEPTH_PARAM": 0.35}, "note": ")" + note + R"(", "customState": ")" + state + "\"}";
    };

    // stateAsRead holds the UTF-8 bytes of the text the decoded customState must equal.
    struct Row { const char* what; std::string bytes; const char* stateAsRead; };

    // In the cut-off row the broken bytes follow the closing brace, so the load still succeeds and
    // only the state "s" is checked.
    const Row rows[] = {
        // JUCE reads what is not UTF-8 as Windows-1252, one character per byte.
        { "an en dash in Windows-1252",         presetWith ("Intro \x96 verse", "\x96"),        "\xe2\x80\x93" },
        { "accents in Windows-1252",            presetWith ("caf\xe9", "d\xe9j\xe0 vu"),        "d\xc3\xa9j\xc3\xa0 vu" },
        { "an overlong slash",                  presetWith ("x", "\xc0\xaf"),                   "\xc3\x80\xc2\xaf" },
        { "a surrogate in UTF-8",               presetWith ("x", "\xed\xa0\x80"),               "\xc3\xad\xc2\xa0\xe2\x82\xac" },
        { "a sequence cut off at the end",      presetWith ("x", "s") + " \xe2\x82",            "s" },
        // These pass JUCE's UTF-8 test, but a continuation byte is none: read as 8-bit text too.
        { "\"\xe9\x91\xff\" in Windows-1252",   presetWith ("x", "\xe9\x91\xff"),               "\xc3\xa9\xe2\x80\x98\xc3\xbf" },
        { "a lead byte before a quote",         presetWith ("x", "\xe5"),                       "\xc3\xa5" },
        // Well-formed UTF-8, with or without its byte-order mark, and UTF-16.
        { "UTF-8",                              presetWith ("\xe5\x90\x8d", "\xe2\x80\x93"),    "\xe2\x80\x93" },
        { "UTF-8 with a byte-order mark",       "\xef\xbb\xbf" + presetWith ("x", "\xc3\xa9"),  "\xc3\xa9" },
        { "UTF-16",                             utf16LittleEndian (presetWith ("x", "plain")),  "plain" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto file = userFile ("Encoded");
        ASSERT_TRUE (writeBytes (file, row.bytes));

        // The same file is loaded by name and as a chosen file, and both paths must decode it
        // alike.
        for (const auto byName : { true, false })
        {
            setPlainValues (processor, unusualSetting);
            customState = {};

            EXPECT_TRUE (byName ? presets.loadPreset ("Encoded") : presets.loadPresetFromFile (file));
            // DEPTH 0.35 normalised reads back as 35 in plain units, showing that the parameters
            // were applied whatever the encoding.
            EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 35.0f);
            EXPECT_EQ (customState, juce::String::fromUTF8 (row.stateAsRead));
        }
    }
}

TEST_F (PresetFileTest, TheBytesThatLedJucesReaderPastTheEndOfTheTextDoNoHarm)
{
    // Passes JUCE's UTF-8 test: E5 takes the quote and C9 as its continuation bytes. Read
    // as UTF-8, the note would end at the quote, C9 at the very end would pass for a tab,
    // and the parser, stepping over it as a two-byte character, would leave the text.
    const std::string bytes = std::string (R"({"parameters": {"DEPTH_PARAM": 0.35}, "note": "x)") + "\xe5\x22\xc9";
    // Checks the premise: JUCE's own UTF-8 check accepts these bytes, so SafeText must keep them
    // from being read as UTF-8.
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()));
    ASSERT_TRUE (writeBytes (userFile ("Overrun"), bytes));

    setPlainValues (processor, unusualSetting);

    // As 8-bit text, an "É" follows the note where a comma belongs: no preset.
    expectUserFileIsNoPreset ("Overrun");
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
    // The name was never changed in this test, so it is still the fixture's Default.
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (PresetFileTest, TextNestedDeeperThanThePresetParserCanTakeIsUnreadable)
{
    // Deep enough to run the parser out of stack, were it to see it.
    const auto deep = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
    // The nesting sits in customState, inside an otherwise valid preset, so only its depth makes
    // the file unreadable.
    writeFile (userFile ("Deep"), R"({"parameters": {"DEPTH_PARAM": 0.35}, "customState": )" + deep + "}");
    setPlainValues (processor, unusualSetting);

    expectUserFileIsNoPreset ("Deep");
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
}

TEST (SafeText, MeasuresJsonDepthAsTheParserWouldNest)
{
    const auto nested = [] (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };
    // The depth limit as SafeText defines it; the rows probe it at the limit and one level past
    // it.
    const auto limit = SafeText::maximumJsonDepth;

    struct Row { juce::String text; bool within; };

    // Brackets inside double- or single-quoted strings are not counted. After an escaped quote the
    // string goes on; after an escaped backslash the next quote closes it, so the brackets that
    // follow count. Text after the first complete value is not measured.
    const Row rows[] = {
        { "",                                                        true },
        { R"({"parameters": {"DEPTH_PARAM": 0.5}})",                 true },
        { nested (limit),                                            true },
        { nested (limit + 1),                                        false },
        { "{\"a\": " + nested (limit) + "}",                          false },
        { "[\"" + juce::String::repeatedString ("[", 1000) + "\"]",  true },    // inside a string
        { "['" + juce::String::repeatedString ("{", 1000) + "']",    true },
        { "[\"\\\"" + juce::String::repeatedString ("[", 1000) + "\"]", true },  // an escaped quote does not end it
        { "[\"\\\\\"" + nested (limit + 1) + "]",                 false },   // an escaped backslash does
        { "[]" + nested (limit + 1),                                 true },    // never parsed
    };

    for (const auto& row : rows)
        EXPECT_EQ (SafeText::isWithinJsonDepth (row.text), row.within) << row.text.substring (0, 60);

    // Over the limit, parseJson answers void; within it, it parses normally.
    EXPECT_TRUE (SafeText::parseJson (nested (limit + 1)).isVoid());
    EXPECT_TRUE (SafeText::parseJson (nested (3)).isArray());
}

TEST (SafeText, AcceptsOnlyWellFormedUtf8)
{
    struct Row { const char* bytes; size_t size; bool wellFormed; };

    // Sizes are given explicitly, so the NUL row is measured past its zero byte and still counts
    // as well formed.
    const Row rows[] = {
        { "",                       0, true },
        { "plain ascii",           11, true },
        { "nul\0inside",           11, true },
        { "\xc3\xa9",               2, true },      // U+00E9
        { "\xe5\x90\x8d",           3, true },      // U+540D
        { "\xf0\x9f\x8e\xb8",        4, true },      // U+1F3B8
        { "\xf4\x8f\xbf\xbf",        4, true },      // U+10FFFF
        { "\xc3",                   1, false },     // cut short
        { "\xe5\x90",               2, false },
        { "\xe5\x90\xff",           3, false },     // third byte is no continuation byte
        { "\xe5\x90\x22",           3, false },
        { "\x80",                   1, false },     // continuation byte first
        { "\xc0\xaf",               2, false },     // overlong "/"
        { "\xe0\x80\xaf",           3, false },     // overlong "/"
        { "\xed\xa0\x80",           3, false },     // surrogate U+D800
        { "\xf4\x90\x80\x80",        4, false },     // above U+10FFFF
        { "\xff",                   1, false },
    };

    // A failure prints the row's bytes in hex, since they may be unprintable.
    for (const auto& row : rows)
        EXPECT_EQ (SafeText::isWellFormedUtf8 (row.bytes, row.size), row.wellFormed)
            << juce::String::toHexString (row.bytes, (int) row.size);
}

TEST (SafeText, TellsWhereJucesUtf8ReadersWouldGetOutOfStep)
{
    struct Row { const char* bytes; size_t size; bool inStep; };

    // This check asks only whether each lead byte is followed by the continuation bytes JUCE's
    // readers will take: overlong and surrogate forms pass, a zero byte ends the scan, and a lead
    // byte that is cut short or met by another byte fails.
    const Row rows[] = {
        { "",                       0, true },
        { "plain ascii",           11, true },
        { "\xc3\xa9",               2, true },
        { "\xf0\x9f\x8e\xb8",        4, true },
        { "\xc0\xaf",               2, true },      // overlong, but its bytes are where JUCE expects them
        { "\xed\xa0\x80",           3, true },      // a surrogate, likewise
        { "\x96 dash",              6, true },      // a byte below C0 stands alone
        { "nul\0\xe5\x90",          6, true },      // nothing after a zero byte is read
        { "\xe5\x90\xff",           3, false },     // the third byte is no continuation byte
        { "\xe5\x22\xc9",           3, false },
        { "\xe5\x90\0",             3, false },     // nor is a zero byte
        { "\xc3",                   1, false },     // cut short
        { "\xf8\x88\x80",           3, false },     // F8 claims three
        { "\xf8\x88\x80\x80",        4, true },
    };

    for (const auto& row : rows)
        EXPECT_EQ (SafeText::isInStepForJuceReaders (row.bytes, row.size), row.inStep)
            << juce::String::toHexString (row.bytes, (int) row.size);
}

TEST (SafeText, DecodesEveryMixOfBytesIntoTextThatJucesReadersStayInStepWith)
{
    // Bytes that begin, continue or break sequences, and ASCII that JUCE's check could take
    // for continuation bytes.
    const juce::uint8 alphabet[] = { 0x00, 0x20, 0x22, 0x7b, 0x80, 0x96, 0xa0, 0xbb, 0xbf, 0xc2, 0xc9,
                                     0xdf, 0xe0, 0xe5, 0xed, 0xef, 0xf0, 0xf4, 0xf8, 0xfe, 0xff };
    // A fixed seed draws the same strings on every run, so a failure repeats.
    std::mt19937 random (42);

    for (int i = 0; i < 20000; ++i)
    {
        // Each string is 1 to 12 bytes long, each byte drawn from the alphabet.
        std::vector<juce::uint8> bytes (std::uniform_int_distribution<size_t> (1, 12) (random));

        for (auto& byte : bytes)
            byte = alphabet[std::uniform_int_distribution<size_t> (0, std::size (alphabet) - 1) (random)];

        const auto text = SafeText::decode (bytes.data(), bytes.size());

        // ASSERT stops at the first failing mix and prints its input in hex.
        ASSERT_TRUE (SafeText::isInStepForJuceReaders (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            << juce::String::toHexString (bytes.data(), (int) bytes.size());
    }
}

TEST_F (PresetFileTest, AFileOfNothingButAByteOrderMarkIsEmptyText)
{
    // Held in a block of exactly three bytes, as a file is read: the address sanitizer sees
    // any look beyond them.
    const std::vector<juce::uint8> byteOrderMark { 0xef, 0xbb, 0xbf };
    // A byte-order mark with nothing after it decodes to empty text.
    EXPECT_TRUE (SafeText::decode (byteOrderMark.data(), byteOrderMark.size()).isEmpty());

    ASSERT_TRUE (writeBytes (userFile ("Marked"), "\xef\xbb\xbf"));
    setPlainValues (processor, unusualSetting);

    // Empty text is no preset, and the file is refused like any other unreadable one.
    expectUserFileIsNoPreset ("Marked");
}

TEST_F (PresetFileTest, UnknownNameIsNotFound)
{
    log.clear();

    // By name, a missing preset is logged as not found, unlike a parse failure.
    EXPECT_FALSE (presets.loadPreset ("Nothing Here"));
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset not found: Nothing Here" });
    EXPECT_EQ (presets.currentPresetName, "Default");
}

TEST_F (PresetFileTest, NameLookupIsTheFileSystems)
{
    // Case-sensitive here: another spelling finds no file. (Windows would find it,
    // and the caller's spelling would become current.)
    log.clear();
    // The answer follows the file system's case rule.
    EXPECT_EQ (presets.loadPreset ("glitch"), ! juce::File::areFileNamesCaseSensitive());

    // A folder named like a preset file is no preset.
    ASSERT_TRUE (factoryFile ("Glitch").deleteFile());
    // A folder now takes the factory file's exact path.
    ASSERT_TRUE (factoryFile ("Glitch").createDirectory());
    EXPECT_FALSE (presets.isFactoryPreset ("Glitch"));
    EXPECT_FALSE (presets.loadPreset ("Glitch"));
}

TEST_F (PresetFileTest, FactoryTestOfTheEmptyNameLooksForDotJson)
{
    // The factory test forms the name plus ".json", so the empty name is refused only while no
    // ".json" file exists there.
    EXPECT_FALSE (presets.isFactoryPreset (""));

    writeFile (factoryFolder().getChildFile (".json"), "{}");
    EXPECT_TRUE (presets.isFactoryPreset (""));
}

//==============================================================================
TEST_F (PresetFileTest, FileFromElsewhereLoadsUnderItsNameWithoutTheLastExtension)
{
    // Two extensions in the name; only the last one, ".json", is removed for the preset name.
    const auto elsewhere = home.getFolder().getChildFile ("Downloads").getChildFile ("My Preset.old.json");
    writeFile (elsewhere, R"({"parameters": {"DEPTH_PARAM": 0.35}})");
    log.clear();

    EXPECT_TRUE (presets.loadPresetFromFile (elsewhere));

    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 35.0f);
    EXPECT_EQ (presets.currentPresetName, "My Preset.old");
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset loaded from file: " + elsewhere.getFullPathName() });
    // Loading from elsewhere does not create the user folder.
    EXPECT_FALSE (userFolder().exists()) << "the file is not copied into the preset folder";
}

TEST_F (PresetFileTest, PathsInLogLinesShowControlCharactersEscaped)
{
    // A file manager can put a line break into a file name; the log must still get one line per message.
    const auto folder = home.getFolder().getChildFile ("Downloads");
    const auto good = folder.getChildFile ("two\nlines.json");
    const auto bad = folder.getChildFile ("bad\tone.json");
    writeFile (good, R"({"parameters": {"DEPTH_PARAM": 0.35}})");
    writeFile (bad, "not json");
    // Never written, so this file does not exist.
    const auto missing = folder.getChildFile ("gone\r.json");

    log.clear();
    EXPECT_TRUE (presets.loadPresetFromFile (good));
    EXPECT_FALSE (presets.loadPresetFromFile (bad));
    EXPECT_FALSE (presets.loadPresetFromFile (missing));

    // Joins the folder path to a file name the test has already escaped.
    const auto escapedPathOf = [&folder] (const char* fileName)
    {
        return juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName;
    };

    EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Preset loaded from file: " + escapedPathOf ("two\\u000alines.json"),
                                                    "[PresetManager] Failed to parse preset file: " + escapedPathOf ("bad\\u0009one.json"),
                                                    "[PresetManager] File not found: " + escapedPathOf ("gone\\u000d.json") }));
    EXPECT_EQ (presets.currentPresetName, "two\nlines") << "the name itself stays as it is";
}

TEST_F (PresetFileTest, LoadingFromAFolderOrNothingIsFileNotFound)
{
    // A folder, a file that does not exist, and a default-constructed File.
    const juce::File targets[] = { factoryFolder(), home.getFolder().getChildFile ("missing.json"), juce::File() };

    for (const auto& target : targets)
    {
        log.clear();
        EXPECT_FALSE (presets.loadPresetFromFile (target));
        // The message uses the target's full path as getFullPathName gives it.
        EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] File not found: " + target.getFullPathName() });
    }

    EXPECT_EQ (presets.currentPresetName, "Default");
}

//==============================================================================
TEST_F (PresetFileTest, DeletingTheCurrentPresetFallsBackToDefaultWithoutTouchingParameters)
{
    setPlainValues (processor, unusualSetting);
    ASSERT_TRUE (presets.savePreset ("Other"));
    // Saved last, so "Current" is the current name.
    ASSERT_TRUE (presets.savePreset ("Current"));
    log.clear();

    // Deleting a preset that is not current leaves the name alone.
    EXPECT_TRUE (presets.deletePreset ("Other"));
    EXPECT_EQ (presets.currentPresetName, "Current");

    // Deleting the current preset resets only the name; the parameters keep the deleted preset's
    // values.
    EXPECT_TRUE (presets.deletePreset ("Current"));
    EXPECT_EQ (presets.currentPresetName, "Default");
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));

    EXPECT_FALSE (userFile ("Other").exists());
    EXPECT_FALSE (userFile ("Current").exists());
    EXPECT_TRUE (log.getLines().isEmpty()) << "deleting a user preset is silent";
}

TEST_F (PresetFileTest, DeletingAnotherSpellingOfTheCurrentNameKeepsTheName)
{
    ASSERT_TRUE (presets.savePreset ("Mixed"));

    // The result is left unchecked because it depends on the file system; either way the current
    // name keeps its exact spelling.
    presets.deletePreset ("MIXED");     // deletes on Windows, finds nothing here
    EXPECT_EQ (presets.currentPresetName, "Mixed");
}

TEST_F (PresetFileTest, DeletingWhatIsNoUserPresetAnswersFalse)
{
    log.clear();

    EXPECT_FALSE (presets.deletePreset ("No Such Preset"));     // the user folder does not even exist
    ASSERT_TRUE (presets.savePreset ("Kept"));
    log.clear();
    EXPECT_FALSE (presets.deletePreset ("No Such Preset"));
    EXPECT_TRUE (log.getLines().isEmpty());

    // A factory name is refused with a message, and the factory file stays.
    EXPECT_FALSE (presets.deletePreset ("Helicopter"));
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Cannot delete factory preset: Helicopter" });
    EXPECT_TRUE (factoryFile ("Helicopter").existsAsFile());

    ASSERT_TRUE (userFile ("Folder").createDirectory());
    // A folder at the user preset's path is not deleted and not reported.
    EXPECT_FALSE (presets.deletePreset ("Folder"));
    EXPECT_TRUE (userFile ("Folder").isDirectory());

    // None of the failed deletes changed the name set by the save.
    EXPECT_EQ (presets.currentPresetName, "Kept");
}

TEST_F (PresetFileTest, FileAddedToTheFactoryFolderByHandCannotBeOverwrittenOrDeleted)
{
    // Only the file's place makes it factory: an empty object added by hand is guarded like a
    // shipped preset.
    writeFile (factoryFile ("Hand Made"), "{}");
    log.clear();

    EXPECT_FALSE (presets.savePreset ("Hand Made"));
    EXPECT_FALSE (presets.deletePreset ("Hand Made"));

    EXPECT_EQ (log.getLines(), (juce::StringArray { "[PresetManager] Cannot overwrite factory preset: Hand Made",
                                                    "[PresetManager] Cannot delete factory preset: Hand Made" }));
    EXPECT_TRUE (factoryFile ("Hand Made").existsAsFile());
}

TEST_F (PresetFileTest, MissingUserFolderMeansNotFound)
{
    log.clear();

    EXPECT_FALSE (presets.loadPreset ("Mine"));
    EXPECT_EQ (log.getLines(), juce::StringArray { "[PresetManager] Preset not found: Mine" });
}
