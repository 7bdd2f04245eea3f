/*
 * Tests how the preset manager turns parsed JSON into parameter values and back. They cover how
 * applyPresetData handles odd or malformed text, the order in which changes reach the host, the
 * exact text that createPresetData produces, and the optional customState hooks. Each test uses
 * the fixture's processor and presets.
 */
#include "PresetTestSupport.h"

using namespace PresetTest;

namespace
{
    using PresetDataTest = PresetLibraryTest;

    /** Records the index of every parameter change that reaches the host, in order. */
    struct ParameterChangeRecorder  : public juce::AudioProcessorListener
    {
        std::vector<int> indices;

        // Records only the index; the value is ignored, because the tests check which parameters
        // changed and in what order.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override  { indices.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override     {}
    };
}

TEST_F (PresetDataTest, AppliesOddPresetTextByTheParametersOwnRules)
{
    struct Row
    {
        const char* what;
        const char* text;
        bool applied;
        PlainValues expected;   // starting from unusualSetting: 10 Hz, 50 %, Phasor, 20 %, on, on
    };

    const auto& u = unusualSetting;

    // File values are normalised. For example, DEPTH_PARAM 0.35 becomes 35 %, DEPTH_PARAM 2 clamps
    // to 100 %, SPEED_PARAM 7 clamps to the top speed of 20 Hz, and SPEED_PARAM 0.05 snaps to 1.1
    // Hz. Only a parse result that is not an object (empty, not JSON, an array or a string) makes
    // applyPresetData return false.
    const Row rows[] = {
        { "empty file",                "",                                       false, u },
        { "text that is not JSON",     "tremolo!",                               false, u },
        { "top-level array",           "[0.5, 0.5]",                             false, u },
        { "top-level string",          "\"parameters\"",                         false, u },
        { "empty object",              "{}",                                     true,  u },
        { "no parameters",             R"({"version": "1.0.0", "plugin": "Quivera"})", true, u },
        { "empty parameters",          R"({"parameters": {}})",                  true,  u },
        { "parameters is a number",    R"({"parameters": 0.5})",                 true,  u },
        { "parameters is a text",      R"({"parameters": "DEPTH_PARAM"})",       true,  u },
        { "parameters is an array",    R"({"parameters": [0.1, 0.2]})",          true,  u },
        { "parameters is null",        R"({"parameters": null})",                true,  u },
        { "unknown and wrong-case IDs are skipped",
          R"({"parameters": {"depth_param": 0.1, "NOT_A_PARAM": 1, "SMOOTHING_PARAM": 0.5}})",
          true, { u[0], u[1], u[2], 50.0f, u[4], u[5] } },
        { "out of range values clamp",
          R"({"parameters": {"DEPTH_PARAM": 2, "SMOOTHING_PARAM": -1, "SPEED_PARAM": 7, "WAVEFORM_PARAM": -3}})",
          true, { 20.0f, 100.0f, 0.0f, 0.0f, u[4], u[5] } },
        { "booleans and null",
          R"({"parameters": {"PAN_SYNC_PARAM": true, "TEMPO_SYNC_PARAM": null, "DEPTH_PARAM": false}})",
          true, { u[0], 0.0f, u[2], u[3], 1.0f, 0.0f } },
        { "text counts as the number it begins with",
          R"({"parameters": {"DEPTH_PARAM": "0.5", "SMOOTHING_PARAM": "  0.25 percent", "SPEED_PARAM": "fast"}})",
          true, { 0.1f, 50.0f, u[2], 25.0f, u[4], u[5] } },
        { "arrays and objects count as zero",
          R"({"parameters": {"DEPTH_PARAM": [1], "SMOOTHING_PARAM": {"value": 1}}})",
          true, { u[0], 0.0f, u[2], 0.0f, u[4], u[5] } },
        { "values snap to their steps",
          R"({"parameters": {"SPEED_PARAM": 0.05, "DEPTH_PARAM": 0.12345, "WAVEFORM_PARAM": 0.6}})",
          true, { 1.1f, 12.3f, 3.0f, u[3], u[4], u[5] } },
        { "a switch is on from one half",
          R"({"parameters": {"PAN_SYNC_PARAM": 0.49, "TEMPO_SYNC_PARAM": 0.5}})",
          true, { u[0], u[1], u[2], u[3], 0.0f, 1.0f } },
        { "a switch beyond 0 to 1 is on or off",
          R"({"parameters": {"PAN_SYNC_PARAM": -2, "TEMPO_SYNC_PARAM": 7}})",
          true, { u[0], u[1], u[2], u[3], 0.0f, 1.0f } },
        { "non-finite numbers are skipped, the rest applied",
          R"({"parameters": {"DEPTH_PARAM": 1e999, "SMOOTHING_PARAM": -1e999, "SPEED_PARAM": 1e300, "PAN_SYNC_PARAM": 0}})",
          true, { u[0], u[1], u[2], u[3], 0.0f, u[5] } },
        { "non-finite text is skipped",
          R"({"parameters": {"DEPTH_PARAM": "nan", "SMOOTHING_PARAM": "inf", "TEMPO_SYNC_PARAM": "-inf"}})",
          true, u },
        { "a key given twice counts with its last value",
          R"({"parameters": {"SPEED_PARAM": 0.05, "SPEED_PARAM": 0.3}})",
          true, { 6.1f, u[1], u[2], u[3], u[4], u[5] } },
        { "version, plugin and factory are not read",
          R"({"factory": false, "plugin": "Another", "version": "9.9.9", "customState": {"x": 1}, "parameters": {"DEPTH_PARAM": 0.35}})",
          true, { u[0], 35.0f, u[2], u[3], u[4], u[5] } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        setPlainValues (processor, unusualSetting);

        // juce::JSON::parse gives a void var for text it cannot parse, which is why the first two
        // rows expect false.
        EXPECT_EQ (presets.applyPresetData (juce::JSON::parse (row.text)), row.applied);
        EXPECT_TRUE (plainValuesMatch (plainValuesOf (processor), row.expected));

        // Whatever the file held, every normalised value must stay within 0 to 1.
        for (auto value : normalisedValuesOf (processor))
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << "the host sees only normalised values: " << value;
    }

    // The one line is the factory line logged when the fixture was constructed.
    EXPECT_TRUE (log.getLines().size() == 1) << "applying a preset logs nothing";
}

TEST_F (PresetDataTest, SetsAndNotifiesTheParametersInTheOrderOfTheFile)
{
    ParameterChangeRecorder recorder;
    processor.addListener (&recorder);

    // Host indices follow the order of the created preset text: SPEED 0, DEPTH 1, WAVEFORM 2,
    // SMOOTHING 3, PAN_SYNC 4, TEMPO_SYNC 5. File order here gives 5, 0, 1, and the unknown NOPE
    // is skipped.
    ASSERT_TRUE (presets.applyPresetData (juce::JSON::parse (
        R"({"parameters": {"TEMPO_SYNC_PARAM": 1, "SPEED_PARAM": 0.5, "NOPE": 1, "DEPTH_PARAM": 0.1}})")));

    // The listener is removed before the recorder goes out of scope, so the processor keeps no
    // pointer to it.
    processor.removeListener (&recorder);
    EXPECT_EQ (recorder.indices, (std::vector<int> { 5, 0, 1 }));
}

TEST_F (PresetDataTest, PresetObjectHoldsTheParametersInHostOrderThenVersionAndPlugin)
{
    const auto text = BrenvikPresetManager::toPresetFileText (presets.createPresetData());

    // Values are normalised and written as doubles. 0.22110553085804 is the default 4.5 Hz, and
    // 0.300000011920929 is the float 0.3 widened to double.
    EXPECT_EQ (text, R"({"parameters": {"SPEED_PARAM": 0.22110553085804, "DEPTH_PARAM": 0.75, "WAVEFORM_PARAM": 0.0, )"
                     R"("SMOOTHING_PARAM": 0.300000011920929, "PAN_SYNC_PARAM": 0.0, "TEMPO_SYNC_PARAM": 0.0}, )"
                     R"("version": "1.0.0", "plugin": "Quivera"})");
}

TEST_F (PresetDataTest, CustomStateHooksAreUsedOnlyWhenInstalled)
{
    juce::var received;
    int calls = 0;

    // With no hook installed, customState is accepted and ignored.
    ASSERT_TRUE (presets.applyPresetData (juce::JSON::parse (R"({"customState": {"a": 1}})")));

    presets.setCustomState = [&] (const juce::var& value) { received = value; ++calls; };
    presets.getCustomState = [] { return juce::var ("extra"); };

    ASSERT_TRUE (presets.applyPresetData (juce::JSON::parse (R"({"customState": [1, 2]})")));
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (received.isArray());

    ASSERT_TRUE (presets.applyPresetData (juce::JSON::parse (R"({"parameters": {}})")));
    EXPECT_EQ (calls, 1) << "no customState key, no call";

    const auto data = presets.createPresetData();
    auto* preset = data.getDynamicObject();
    ASSERT_NE (preset, nullptr);

    juce::StringArray keys;
    for (const auto& property : preset->getProperties())
        keys.add (property.name.toString());

    // With getCustomState installed, customState comes between parameters and version in the
    // created object.
    EXPECT_EQ (keys, (juce::StringArray { "parameters", "customState", "version", "plugin" }));
}
