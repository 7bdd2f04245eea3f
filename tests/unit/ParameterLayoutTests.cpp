/*
 * Checks the parameter layout the processor gives the host: order, identifiers, names, units,
 * defaults, ranges, choices, how normalised values snap to the plain grid, and the text shown for
 * values. Each test builds its own processor. Parameters are looked up through `apvts`, either by
 * identifier or in host order. The table of expected parameters is read by index, so its order
 * must match the host order.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // One row per host parameter. Defaults are given twice: `defaultNormalised` is what the host
    // stores (0 to 1), and `defaultPlain` is the value the engine reads from the raw atomic.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* label;
        float defaultNormalised;
        float defaultPlain;
        const char* defaultText;
        int numSteps;   // -1: continuous to the host (JUCE's default for float parameters)
    };

    // What the host sees, in host order.
    const ExpectedParameter expectedParameters[] = {
        { "SPEED_PARAM",      "Speed",      "Hz", 4.4f / 19.9f, 4.5f,  "4.5",  -1 },
        { "DEPTH_PARAM",      "Depth",      "%",  0.75f,        75.0f, "75.0", -1 },
        { "WAVEFORM_PARAM",   "Waveform",   "",   0.0f,         0.0f,  "Sine", 6 },
        { "SMOOTHING_PARAM",  "Smoothing",  "%",  0.3f,         30.0f, "30.0", -1 },
        { "PAN_SYNC_PARAM",   "Pan Sync",   "",   0.0f,         0.0f,  "Off",  2 },
        { "TEMPO_SYNC_PARAM", "Tempo Sync", "",   0.0f,         0.0f,  "Off",  2 },
    };

    // Throws instead of returning null, so a mistyped identifier fails only the test that uses it,
    // with the identifier in the message, rather than crashing the run.
    juce::RangedAudioParameter& parameter (BrenvikTremoloAudioProcessor& processor, const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }
}

TEST (ParameterLayout, HostSeesSixParametersInOrderWithTheirNamesLabelsAndDefaults)
{
    BrenvikTremoloAudioProcessor processor;
    // `getParameters` lists parameters in the order they were added to the layout, which is the
    // order a host shows them.
    const auto& parameters = processor.getParameters();

    // Stops here if the count is wrong, because the loop below indexes `expectedParameters` by the
    // same index.
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr) << i;

        SCOPED_TRACE (expected.id);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        // Every parameter must carry version hint 1. A host may use this to tell parameters apart
        // across plug-in versions.
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getLabel(), expected.label);
        // Speed's normalised default is (4.5 − 0.1) / 19.9 ≈ 0.2211, because the range runs from
        // 0.1 to 20, a span of 19.9.
        EXPECT_NEAR (ranged->getValue(), expected.defaultNormalised, 1.0e-6f);
        EXPECT_NEAR (ranged->getDefaultValue(), expected.defaultNormalised, 1.0e-6f);
        // The raw value is in plain units (4.5 Hz, 75 %), not normalised. The engine reads this
        // value.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (expected.id)->load(), expected.defaultPlain, 1.0e-5f);
        EXPECT_EQ (ranged->getCurrentValueAsText(), expected.defaultText);
        // Rows with -1 leave the step count unchecked, since continuous float parameters report
        // whatever default JUCE gives them.
        if (expected.numSteps > 0)
        {
            EXPECT_EQ (ranged->getNumSteps(), expected.numSteps);
        }
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (ParameterLayout, RangesAndChoicesAreThoseOfTheTable)
{
    BrenvikTremoloAudioProcessor processor;

    // Each tuple holds start, end and interval. An interval of 0.1 puts every float parameter on a
    // grid of one decimal.
    const std::tuple<const char*, float, float, float> floatRanges[] = {
        { "SPEED_PARAM",     0.1f, 20.0f,  0.1f },
        { "DEPTH_PARAM",     0.0f, 100.0f, 0.1f },
        { "SMOOTHING_PARAM", 0.0f, 100.0f, 0.1f },
    };

    for (const auto& [id, start, end, interval] : floatRanges)
    {
        const auto& range = parameter (processor, id).getNormalisableRange();
        EXPECT_EQ (range.start, start) << id;
        EXPECT_EQ (range.end, end) << id;
        EXPECT_EQ (range.interval, interval) << id;
        // A skew of 1 with no symmetric skew means the mapping from normalised to plain is linear,
        // which the snapping cases below rely on.
        EXPECT_EQ (range.skew, 1.0f) << id;
        EXPECT_FALSE (range.symmetricSkew) << id;
    }

    auto* waveform = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "WAVEFORM_PARAM"));
    ASSERT_NE (waveform, nullptr);
    // The choice order fixes the index each waveform is stored as. Index 5 is "Pulse", and the
    // text test below expects it at normalised 1.0.
    EXPECT_EQ (waveform->choices, (juce::StringArray { "Sine", "Triangle", "Phasor", "Noise", "Square", "Pulse" }));

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, "PAN_SYNC_PARAM")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, "TEMPO_SYNC_PARAM")), nullptr);
}

TEST (ParameterLayout, NormalisedValuesSnapToThePlainGridTheEngineReads)
{
    // Plain value = start + normalised × span, then rounded to the interval. Example for speed:
    // 0.05 × 19.9 + 0.1 = 1.095, which rounds to 1.1. Also 0.095 gives 1.9905, which becomes 2.0,
    // and 0.899 gives 17.9901, which becomes 18.0.
    struct Case { const char* id; float normalised; float expectedPlain; };

    const Case cases[] = {
        { "SPEED_PARAM",      0.0f,     0.1f },
        { "SPEED_PARAM",      1.0f,     20.0f },
        { "SPEED_PARAM",      0.221f,   4.5f },
        { "SPEED_PARAM",      0.05f,    1.1f },     // 1.095 snaps up
        { "SPEED_PARAM",      0.095f,   2.0f },
        { "SPEED_PARAM",      0.899f,   18.0f },
        { "SPEED_PARAM",      -0.5f,    0.1f },     // clamped
        { "SPEED_PARAM",      1.5f,     20.0f },
        { "DEPTH_PARAM",      0.35f,    35.0f },
        { "DEPTH_PARAM",      0.12345f, 12.3f },
        { "SMOOTHING_PARAM",  0.12345f, 12.3f },
        { "WAVEFORM_PARAM",   0.2f,     1.0f },
        { "WAVEFORM_PARAM",   0.6f,     3.0f },
        { "WAVEFORM_PARAM",   1.0f,     5.0f },
        { "PAN_SYNC_PARAM",   0.5f,     1.0f },
        { "PAN_SYNC_PARAM",   0.49f,    0.0f },
        { "TEMPO_SYNC_PARAM", 1.0f,     1.0f },
        { "TEMPO_SYNC_PARAM", 0.49f,    0.0f },
    };

    // One processor serves all cases. Each case sets its value absolutely, so the order of cases
    // does not matter.
    BrenvikTremoloAudioProcessor processor;

    for (const auto& c : cases)
    {
        // For the waveform, the normalised value maps to index value × 5, so 0.2 gives 1 and 0.6
        // gives 3. The switches turn on from 0.5 upward.
        parameter (processor, c.id).setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.expectedPlain, 1.0e-4f)
            << c.id << " at " << c.normalised;
    }
}

TEST (ParameterLayout, FloatParametersReportTheNormalisedValueOfTheSnappedPlainValue)
{
    BrenvikTremoloAudioProcessor processor;
    auto& speed = parameter (processor, "SPEED_PARAM");

    speed.setValueNotifyingHost (0.05f);

    // The value is stored as the snapped 1.1, so reading it back gives (1.1 − 0.1) / 19.9 ≈
    // 0.05025, not the 0.05 that was set.
    EXPECT_NEAR (speed.getValue(), (1.1f - 0.1f) / 19.9f, 1.0e-6f);
    EXPECT_NE (speed.getValue(), 0.05f);
}

TEST (ParameterLayout, HostTextShowsOneDecimalAndTheChoiceAndSwitchNames)
{
    BrenvikTremoloAudioProcessor processor;

    // `getText` takes a normalised value, so 12 Hz is first converted with the parameter's own
    // range.
    EXPECT_EQ (parameter (processor, "SPEED_PARAM").getText (parameter (processor, "SPEED_PARAM").convertTo0to1 (12.0f), 1024), "12.0");
    EXPECT_EQ (parameter (processor, "DEPTH_PARAM").getText (0.333f, 1024), "33.3");
    EXPECT_EQ (parameter (processor, "WAVEFORM_PARAM").getText (1.0f, 1024), "Pulse");
    EXPECT_EQ (parameter (processor, "PAN_SYNC_PARAM").getText (1.0f, 1024), "On");

    // The host can type a value back in.
    auto& depth = parameter (processor, "DEPTH_PARAM");
    // Typed text is parsed as a plain percentage and mapped back: 42.5 on the range 0 to 100 gives
    // 0.425.
    EXPECT_NEAR (depth.getValueForText ("42.5"), 0.425f, 1.0e-6f);
}
