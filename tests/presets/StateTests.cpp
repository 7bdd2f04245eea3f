/*
 * Tests the processor's state block: four magic bytes, a little-endian 32-bit length word, that
 * many bytes of UTF-8 XML text, then one zero byte. The helpers build such blocks by hand, with
 * the true length word or a chosen one, so that tests can feed the processor blocks it would never
 * write. restore sends a block through setStateInformation, and stateOf reads the result back
 * through getStateInformation, so each test can compare whole blocks. The tests cover the written
 * layout, round trips into a second instance, malformed blocks that must leave everything as it
 * was, how tags, attributes, children and custom state are read and carried, value clamping, and
 * the StateBlockGuard check that runs before XML parsing.
 */
#include "PresetTestSupport.h"

#include "presets/StateBlockGuard.h"

using namespace PresetTest;

namespace
{
    using StateTest = PresetLibraryTest;

    // Returns exactly what getStateInformation writes, so that tests can compare two states byte
    // for byte with EXPECT_EQ on the blocks.
    juce::MemoryBlock stateOf (Processor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (Processor& processor, const juce::MemoryBlock& block)
    {
        // The size is cast to int; every block built here is far below that range.
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** A state block around the given text, with the length word given or the true one. */
    juce::MemoryBlock blockWithText (const juce::String& text, std::optional<juce::uint32> lengthWord = {})
    {
        juce::MemoryBlock block;
        // Layout: magic, length word, text, zero byte. For "<a/>" that is 4 + 4 + 4 + 1 = 13
        // bytes, with a length word of 4.
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        // writeInt writes little-endian; the cast keeps the bit pattern, so 0xffffffff goes out as
        // the four bytes of -1.
        out.writeInt ((int) lengthWord.value_or ((juce::uint32) text.getNumBytesAsUTF8()));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The zero byte is written whatever the length word says, so a short length word leaves
        // text bytes between its end and this byte.
        out.writeByte (0);
        // Flushing sets the block's size to the bytes written before it is returned, so no spare
        // space reserved by the stream stays in it.
        out.flush();
        return block;
    }

    /** A state block around raw bytes, which need not be valid UTF-8. */
    juce::MemoryBlock blockWithBytes (const std::string& bytes, std::optional<juce::uint32> lengthWord = {})
    {
        // The same layout as blockWithText, but a std::string keeps bytes such as 0xff as given,
        // which a juce::String made from them would not.
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt ((int) lengthWord.value_or ((juce::uint32) bytes.size()));
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        out.flush();
        return block;
    }

    juce::String xmlTextOf (const juce::MemoryBlock& block)
    {
        // Reads the length word at offset 4 and decodes that many bytes from offset 8. It is only
        // meant for blocks whose length word fits inside them.
        const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) length);
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        // parseXML gives nullptr when the text does not parse, which the tests check before using
        // the element.
        return juce::parseXML (xmlTextOf (block));
    }

    /** A processor that is not in its fresh state: other values, another preset name. */
    void makeUnusual (Processor& processor)
    {
        // Values and name differ from a fresh processor, so a restore that changed nothing can be
        // told apart from one that reset to defaults.
        setPlainValues (processor, unusualSetting);
        processor.presetManager.currentPresetName = "Before";
    }
}

TEST_F (StateTest, FreshBlockIsMagicLengthOneLineXmlAndZeroByte)
{
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    // Nine bytes are framing (4 magic, 4 length, 1 zero), so anything larger also holds some text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length word covers everything between the header and the final zero byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters currentPreset="Default"><PARAM )")) << text;
    // The declaration and the root share one line, separated by a blank, and the text holds no
    // line breaks.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // currentPreset is the root's only attribute.
    EXPECT_EQ (xml->getNumAttributes(), 1);

    struct Child { const char* id; float value; };
    // The children come sorted by id rather than in host order; the values are the plain defaults,
    // as in defaultSetting.
    const Child expected[] = { { "DEPTH_PARAM", 75.0f }, { "PAN_SYNC_PARAM", 0.0f }, { "SMOOTHING_PARAM", 30.0f },
                               { "SPEED_PARAM", 4.5f }, { "TEMPO_SYNC_PARAM", 0.0f }, { "WAVEFORM_PARAM", 0.0f } };

    ASSERT_EQ (xml->getNumChildElements(), 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getStringAttribute ("id"), expected[i].id);
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), expected[i].value) << expected[i].id;
    }
}

TEST_F (StateTest, RestoresParametersAndPresetNameIntoAnotherInstance)
{
    setPlainValues (processor, { 12.3f, 42.5f, 5.0f, 88.8f, 1.0f, 0.0f });
    presets.currentPresetName = "Vintage Amp";

    Processor second;
    restore (second, stateOf (processor));

    EXPECT_TRUE (plainValuesMatch (plainValuesOf (second), { 12.3f, 42.5f, 5.0f, 88.8f, 1.0f, 0.0f }));
    // The normalised values match exactly, so the trip through text loses no precision.
    EXPECT_EQ (normalisedValuesOf (second), normalisedValuesOf (processor));
    EXPECT_EQ (second.presetManager.currentPresetName, "Vintage Amp");
}

TEST_F (StateTest, MalformedBlocksChangeNothing)
{
    makeUnusual (processor);
    const auto before = stateOf (processor);
    const auto* valid = static_cast<const char*> (before.getData());

    struct Row { juce::String what; juce::MemoryBlock block; };
    std::vector<Row> rows;

    // Sizes 0 to 8 cover blocks too short to hold both the magic and the length word.
    for (size_t size = 0; size <= 8; ++size)
        rows.push_back ({ "the first " + juce::String ((int) size) + " bytes", juce::MemoryBlock (valid, size) });

    auto otherMagic = before;
    // Only the fourth magic byte changes.
    static_cast<char*> (otherMagic.getData())[3] = '?';
    rows.push_back ({ "another magic", otherMagic });

    const juce::String goodText = R"(<Parameters currentPreset="After"><PARAM id="DEPTH_PARAM" value="5"/></Parameters>)";
    // The three length words are zero, one with its top bit set, and one with all bits set.
    rows.push_back ({ "length word zero", blockWithText (goodText, 0u) });
    rows.push_back ({ "length word with its top bit set", blockWithText (goodText, 0x80000010u) });
    rows.push_back ({ "length word -1", blockWithText (goodText, 0xffffffffu) });
    rows.push_back ({ "text that is not XML", blockWithText ("currentPreset=After DEPTH_PARAM=5") });
    rows.push_back ({ "unfinished XML", blockWithText (R"(<Parameters currentPreset="After"><PARAM id=")") });
    rows.push_back ({ "empty text", blockWithText ("") });

    // The framework's XML parser would read past the end of the first text, hang on the
    // processing instructions and run out of stack on the entity and the deep nesting; they must be refused before it runs.
    rows.push_back ({ "text that is not UTF-8",
                      blockWithBytes ("<Parameters currentPreset=\"After\"><PARAM id=\"DEPTH_PARAM\" \xff\xff value=\"5\"/></Parameters>") });
    // A length of 33 ends just after 0xc3, the first byte of é, leaving a lead byte without its
    // continuation byte.
    rows.push_back ({ "UTF-8 cut short by the length word",
                      blockWithBytes ("<Parameters currentPreset=\"After\xc3\xa9\"/>", 33) });
    rows.push_back ({ "processing instruction followed by text",
                      blockWithText (R"(<Parameters currentPreset="After"><?pi?>text</Parameters>)") });
    rows.push_back ({ "self-referring entity",
                      blockWithText (R"(<?xml version="1.0"?><!DOCTYPE Parameters [<!ENTITY e "&&e;">]>)"
                                     R"(<Parameters currentPreset="After">&e;</Parameters>)") });
    rows.push_back ({ "elements nested a hundred thousand deep",
                      blockWithText (R"(<Parameters currentPreset="After">)" + juce::String::repeatedString ("<a>", 100000)
                                     + juce::String::repeatedString ("</a>", 100000) + "</Parameters>") });
    rows.push_back ({ "processing instruction after a declaration",
                      blockWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters currentPreset="After">)"
                                     R"(<PARAM id="DEPTH_PARAM" value="5"/> <?x y?> z</Parameters>)") });

    // A length word beyond the block: the text is cut where the block ends, mid-element.
    auto cut = blockWithText (goodText, 1000u);
    // 8 header bytes plus 40 text bytes: "<Parameters currentPreset="After">" is 34 bytes, so the
    // text stops right after "<PARAM".
    cut.setSize (8 + 40);
    rows.push_back ({ "length word longer than the block", cut });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        restore (processor, row.block);

        // The whole block must match, so values, name and every carried attribute are unchanged.
        EXPECT_EQ (stateOf (processor), before);
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
        EXPECT_EQ (presets.currentPresetName, "Before");
    }

    // A null pointer with a size of zero, as a host may hand over for "no state".
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (processor), before);
}

TEST_F (StateTest, LengthWordBoundsTheTextAndWhatFollowsIsIgnored)
{
    makeUnusual (processor);

    const juce::String text = R"(<Parameters currentPreset="After"><PARAM id="DEPTH_PARAM" value="5"/></Parameters>)";
    // The true length word here covers the garbage too; the next step replaces it.
    auto block = blockWithText (text + "<trailing garbage & more");
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    // The length word now covers only the well-formed text, so the trailing garbage and the zero
    // byte lie past its end.
    block.copyFrom (&length, 4, 4);

    restore (processor, block);

    EXPECT_EQ (presets.currentPresetName, "After");
    // Index 1 is DEPTH_PARAM in host order.
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 5.0f);
}

TEST_F (StateTest, ForeignRootKeepsParametersButNamesThePreset)
{
    makeUnusual (processor);

    // A root of another name leaves every parameter alone, but its currentPreset is still read.
    restore (processor, blockWithText (R"(<Other currentPreset="Foreign"><PARAM id="DEPTH_PARAM" value="5"/></Other>)"));
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), unusualSetting));
    EXPECT_EQ (presets.currentPresetName, "Foreign");

    // Without the attribute the name falls back to "Default".
    restore (processor, blockWithText (R"(<Other/>)"));
    EXPECT_EQ (presets.currentPresetName, "Default");
    // The next save writes the usual root tag again.
    EXPECT_EQ (xmlOf (stateOf (processor))->getTagName(), "Parameters");
}

TEST_F (StateTest, PresetNameComesFromTheAttributeOrFallsBackToDefault)
{
    struct Row { const char* text; const char* name; };

    // An empty attribute gives an empty name, unlike a missing one; attribute names match
    // case-sensitively; entities are decoded; path-like text is kept as it is.
    const Row rows[] = {
        { R"(<Parameters currentPreset="Glitch"/>)",              "Glitch" },
        { R"(<Parameters currentPreset=""/>)",                    "" },
        { R"(<Parameters/>)",                                     "Default" },
        { R"(<Parameters CURRENTPRESET="Glitch"/>)",              "Default" },
        { R"(<Parameters currentPreset="../../x &amp; &lt;y&gt;"/>)", "../../x & <y>" },
    };

    for (const auto& row : rows)
    {
        presets.currentPresetName = "Before";
        restore (processor, blockWithText (row.text));
        EXPECT_EQ (presets.currentPresetName, row.name) << row.text;
    }
}

TEST_F (StateTest, RootTagDifferingOnlyInCaseIsAcceptedAndKept)
{
    restore (processor, blockWithText (R"(<parameters currentPreset="Lower"><PARAM id="DEPTH_PARAM" value="5"/></parameters>)"));

    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 5.0f);
    EXPECT_EQ (presets.currentPresetName, "Lower");
    // The lower-case root tag is written back as it was read.
    EXPECT_EQ (xmlOf (stateOf (processor))->getTagName(), "parameters");
}

TEST_F (StateTest, UnknownChildrenAttributesAndCustomStateTravelAlong)
{
    restore (processor, blockWithText (R"(<Parameters currentPreset="Carried" madeBy="elsewhere">)"
                                       R"(<PARAM id="DEPTH_PARAM" value="5"/><PARAM id="MYSTERY_PARAM" value="3"/>)"
                                       R"(<CustomState data="{&quot;a&quot;: 1}"/></Parameters>)"));

    const auto xml = xmlOf (stateOf (processor));
    ASSERT_NE (xml, nullptr);

    // An attribute the plug-in does not know survives the round trip.
    EXPECT_EQ (xml->getStringAttribute ("madeBy"), "elsewhere");
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "Carried");

    juce::StringArray children;
    for (auto* child : xml->getChildIterator())
        children.add (child->getTagName() + ":" + child->getStringAttribute ("id"));

    // The restored children keep their order; the parameters it lacked follow.
    EXPECT_EQ (children, (juce::StringArray { "PARAM:DEPTH_PARAM", "PARAM:MYSTERY_PARAM", "CustomState:",
                                              "PARAM:PAN_SYNC_PARAM", "PARAM:SMOOTHING_PARAM", "PARAM:SPEED_PARAM",
                                              "PARAM:TEMPO_SYNC_PARAM", "PARAM:WAVEFORM_PARAM" }));

    // The entity-escaped JSON comes back decoded.
    EXPECT_EQ (xml->getChildByName ("CustomState")->getStringAttribute ("data"), R"({"a": 1})");
    EXPECT_EQ (xml->getChildByAttribute ("id", "MYSTERY_PARAM")->getStringAttribute ("value"), "3");
}

TEST_F (StateTest, MissingParamKeepsItsValueAndParamWithoutValueTakesTheDefault)
{
    makeUnusual (processor);

    // DEPTH_PARAM has no value and goes to its default of 75; SPEED_PARAM becomes 2; the other
    // four are not named and keep their values.
    restore (processor, blockWithText (R"(<Parameters><PARAM id="DEPTH_PARAM"/><PARAM id="SPEED_PARAM" value="2"/></Parameters>)"));

    const auto& u = unusualSetting;
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), { 2.0f, 75.0f, u[2], u[3], u[4], u[5] }));
}

TEST_F (StateTest, RepeatedAttributeCountsOnceAndTheNextSaveHoldsWhatTheParametersUse)
{
    // With repeated attributes the first one counts: the name is "First", speed 4.5, and the last
    // element counts as DEPTH_PARAM with 20.
    restore (processor, blockWithText (R"(<Parameters currentPreset="First" currentPreset="Second">)"
                                       R"(<PARAM id="SPEED_PARAM" value="4.5" value="0.0"/>)"
                                       R"(<PARAM id="DEPTH_PARAM" value="20" id="SMOOTHING_PARAM"/></Parameters>)"));

    EXPECT_EQ (presets.currentPresetName, "First");
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[0], 4.5f);
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 20.0f);

    const auto saved = stateOf (processor);
    const auto xml = xmlOf (saved);
    // The next save writes the values in use, not the repeated ones it was given.
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "First");
    EXPECT_EQ (xml->getChildByAttribute ("id", "SPEED_PARAM")->getStringAttribute ("value"), "4.5");

    Processor second;
    restore (second, saved);
    EXPECT_EQ (plainValuesOf (second), plainValuesOf (processor));
    // A second instance restored from that save writes the same bytes.
    EXPECT_EQ (stateOf (second), saved);
}

TEST_F (StateTest, OutOfRangeAndOffGridValuesAreClampedAndSnapped)
{
    restore (processor, blockWithText (R"(<Parameters>)"
                                       R"(<PARAM id="SPEED_PARAM" value="0"/><PARAM id="DEPTH_PARAM" value="150"/>)"
                                       R"(<PARAM id="WAVEFORM_PARAM" value="7"/><PARAM id="SMOOTHING_PARAM" value="12.34"/>)"
                                       R"(<PARAM id="PAN_SYNC_PARAM" value="0.7"/><PARAM id="TEMPO_SYNC_PARAM" value="-4"/>)"
                                       R"(</Parameters>)"));

    // Each value clamps to its range or snaps to its grid: speed 0 rises to 0.1, depth 150 falls
    // to 100, waveform 7 to 5, smoothing 12.34 to 12.3, switches 0.7 and -4 to 1 and 0.
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), { 0.1f, 100.0f, 5.0f, 12.3f, 1.0f, 0.0f }));

    restore (processor, blockWithText (R"(<Parameters><PARAM id="SPEED_PARAM" value="4.46"/><PARAM id="DEPTH_PARAM" value="-3"/></Parameters>)"));
    // 4.46 snaps to 4.5, to the nearest tenth.
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[0], 4.5f);
    EXPECT_FLOAT_EQ (plainValuesOf (processor)[1], 0.0f);

    // Whatever was asked for, every normalised value stays within 0 to 1.
    for (auto value : normalisedValuesOf (processor))
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << value;
}

TEST_F (StateTest, ValueThatIsNoNumberKeepsTheParameterAndInfinityClamps)
{
    makeUnusual (processor);

    restore (processor, blockWithText (R"(<Parameters currentPreset="Odd">)"
                                       R"(<PARAM id="SPEED_PARAM" value="nan"/><PARAM id="DEPTH_PARAM" value="NaN"/>)"
                                       R"(<PARAM id="SMOOTHING_PARAM" value="inf"/><PARAM id="WAVEFORM_PARAM" value="-inf"/>)"
                                       R"(<PARAM id="PAN_SYNC_PARAM" value="1e999"/><PARAM id="TEMPO_SYNC_PARAM" value="-nan"/>)"
                                       R"(<Other id="DEPTH_PARAM" value="nan"/></Parameters>)"));

    const auto& u = unusualSetting;
    // Any NaN spelling keeps the old value; inf clamps smoothing to 100, -inf waveform to 0, 1e999
    // the pan switch to 1; the <Other> element is not read as a parameter.
    EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), { u[0], u[1], 0.0f, 100.0f, 1.0f, u[5] }));
    EXPECT_EQ (presets.currentPresetName, "Odd");

    for (auto value : plainValuesOf (processor))
        EXPECT_TRUE (std::isfinite (value));

    // And the engine, which reads those values, keeps producing sound.
    processor.prepareToPlay (48000.0, 64);
    // One impulse on channel 0 at sample 10; getMagnitude covers both channels.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 10, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 64)));
}

TEST_F (StateTest, CustomStateHooksWriteAndReadTheCustomStateElement)
{
    juce::var received;
    presets.getCustomState = [] { return juce::JSON::parse (R"({"mix": 0.5})"); };
    presets.setCustomState = [&] (const juce::var& value) { received = value; };

    const auto block = stateOf (processor);
    const auto xml = xmlOf (block);
    ASSERT_NE (xml->getChildByName ("CustomState"), nullptr);
    // The data attribute holds the hook's value as JSON text with CRLF line breaks and a two-space
    // indent, and CustomState is the last child written.
    EXPECT_EQ (xml->getChildByName ("CustomState")->getStringAttribute ("data"), "{\r\n  \"mix\": 0.5\r\n}");
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "CustomState");

    restore (processor, block);
    // Restoring hands the parsed JSON back through setCustomState.
    EXPECT_EQ ((double) received["mix"], 0.5);

    received = juce::var();
    restore (processor, blockWithText (R"(<Parameters><CustomState data=""/></Parameters>)"));
    EXPECT_TRUE (received.isVoid()) << "an empty data attribute calls nothing";
}


TEST_F (StateTest, GuardPassesEveryStateThePlugInWritesAndStopsWhatWouldBreakTheParser)
{
    const auto isSafe = [] (const juce::MemoryBlock& block)
    {
        // The guard works on the raw pointer and size, ahead of any XML parsing.
        return StateBlockGuard::isSafeToParse (block.getData(), (int) block.getSize());
    };

    // The name holds a processing-instruction form, an ampersand, quotes, Japanese text and a
    // newline; the written state must escape all of them.
    presets.currentPresetName = juce::String::fromUTF8 ("<?odd?> & \"name\" \xe5\x90\x8d\n");
    restore (processor, blockWithText (R"(<Parameters><CustomState data="&lt;?x?&gt;y"/></Parameters>)"));
    EXPECT_TRUE (isSafe (stateOf (processor))) << "what the plug-in writes is escaped";
    EXPECT_TRUE (isSafe (blockWithText (R"(  <?xml version="1.0"?><Parameters/>)")));
    // A block too short to hold a length word and a length word of zero both pass the guard.
    EXPECT_TRUE (isSafe (juce::MemoryBlock (4)));
    EXPECT_TRUE (isSafe (blockWithText ("<a/>", 0u)));

    // 0xff can never appear in UTF-8.
    EXPECT_FALSE (isSafe (blockWithBytes ("<a>\xff</a>")));
    // Two bytes of a three-byte character, with no third.
    EXPECT_FALSE (isSafe (blockWithBytes ("<a b=\"\xe5\x90\"/>")));
    // A length word of 8 ends inside the character: "<a b=\"" is 6 bytes, plus 0xe5 and 0x90.
    EXPECT_FALSE (isSafe (blockWithBytes ("<a b=\"\xe5\x90\x8d\"/>", 8)));
    // A processing instruction followed by text inside an element, after the root, and before text
    // outside any element, plus a lower-case doctype, are all refused.
    EXPECT_FALSE (isSafe (blockWithText ("<a><?x?>y</a>")));
    EXPECT_FALSE (isSafe (blockWithText (R"(<?xml version="1.0"?> <a/><?x?>)")));
    EXPECT_FALSE (isSafe (blockWithText ("<?x?><?y?>z<a/>")));
    EXPECT_FALSE (isSafe (blockWithText ("<!doctype a><a/>")));

    // One "<a>", count - 2 "<b/>" tags and one "</a>", so count tags in all: a count of 5 gives
    // "<a><b/><b/><b/></a>".
    const auto tags = [] (int count) { return "<a>" + juce::String::repeatedString ("<b/>", count - 2) + "</a>"; };
    // The limit itself passes and one more tag fails.
    EXPECT_TRUE (isSafe (blockWithText (tags (StateBlockGuard::maximumNumberOfTags))));
    EXPECT_FALSE (isSafe (blockWithText (tags (StateBlockGuard::maximumNumberOfTags + 1))));
}
