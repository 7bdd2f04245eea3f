/*
 * Loads the built plug-in bundle the way a host does and checks its state handling from outside.
 * One instance's saved state restores another's parameters, both as normalised values and as
 * displayed text. A block that is not a valid state leaves the parameters unchanged.
 */
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> makeInstance()
    {
        const auto bundle = PluginHost::getBundleUnderTest();
        // A missing bundle is recorded as a failure, but creation is still attempted and the test
        // goes on.
        EXPECT_TRUE (bundle.isDirectory()) << "bundle missing: " << bundle.getFullPathName();
        return PluginHost::createInstance (bundle, 48000.0, 512);
    }

    /** The plug-in's six parameters as the host sees them, normalised; the client's bypass left out. */
    std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;

        for (int i = 0; i < 6; ++i)
            values.push_back (instance.getParameters()[i]->getValue());

        return values;
    }

    std::vector<std::string> textsOf (juce::AudioPluginInstance& instance)
    {
        std::vector<std::string> texts;

        for (int i = 0; i < 6; ++i)
            texts.push_back (instance.getParameters()[i]->getCurrentValueAsText().toStdString());

        return texts;
    }
}

TEST (StateHosted, StateSavedByOneInstanceRestoresTheParametersOfAnother)
{
    auto first = makeInstance();
    const auto& parameters = first->getParameters();

    parameters[0]->setValue (11.9f / 19.9f);    // speed: 12 Hz, on the 0.1 grid
    parameters[1]->setValue (0.2f);    // depth
    parameters[2]->setValue (0.8f);    // waveform: Square
    parameters[3]->setValue (0.9f);    // smoothing
    parameters[4]->setValue (1.0f);    // pan sync
    parameters[5]->setValue (1.0f);    // tempo sync

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = makeInstance();
    const auto defaults = valuesOf (*second);
    // This guards against a pass that proves nothing: if the chosen values equalled the defaults,
    // restoring would show no change.
    ASSERT_NE (defaults, valuesOf (*first)) << "the changed setting must differ from a fresh instance";

    second->setStateInformation (state.getData(), (int) state.getSize());

    const auto expected = valuesOf (*first);
    const auto restored = valuesOf (*second);

    // The normalised values are compared within 1e-6, so float rounding on the way through the
    // state block is allowed.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1.0e-6f) << "parameter " << i;

    EXPECT_EQ (textsOf (*second), textsOf (*first));
    // The texts are also checked against literal display strings, so two instances showing the
    // same wrong text still fail.
    EXPECT_EQ (textsOf (*second), (std::vector<std::string> { "12.0", "20.0", "Square", "90.0", "On", "On" }));
}

TEST (StateHosted, StateThatIsNoStateChangesNothing)
{
    auto instance = makeInstance();
    instance->getParameters()[1]->setValue (0.2f);
    const auto before = valuesOf (*instance);

    // The block starts with the state magic and a length word but holds no XML. sizeof counts the
    // terminating zero too.
    const char garbage[] = "VC2!\x05\x00\x00\x00<not xml";
    instance->setStateInformation (garbage, (int) sizeof (garbage));

    // Exact equality is required here: a refused block must not touch any parameter, not even to
    // round it.
    EXPECT_EQ (valuesOf (*instance), before);
}
