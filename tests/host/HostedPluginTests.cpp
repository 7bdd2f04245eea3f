/*
 * Tests the built VST3 bundle through JUCE's VST3 hosting, the way a DAW sees it: the factory's
 * description, the parameter list with names, units, defaults and text, the bus layouts, and a run
 * of prepare, process and state saving. Each test loads its own instance from the bundle that
 * PluginHost picks.
 */
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
    // Uses EXPECT rather than ASSERT, so a missing bundle is reported with its path and the test
    // then fails at the next step, in describe's empty list or createInstance's exception.
    juce::File bundle()
    {
        const auto file = PluginHost::getBundleUnderTest();
        EXPECT_TRUE (file.isDirectory()) << "bundle missing: " << file.getFullPathName();
        return file;
    }
}

TEST (HostedPlugin, FactoryOffersOneEffectClassNamedQuiveraByBrenvikAudio)
{
    const auto types = PluginHost::describe (bundle());

    ASSERT_EQ (types.size(), 1);
    const auto& type = *types.getFirst();

    EXPECT_EQ (type.pluginFormatName, "VST3");
    EXPECT_EQ (type.name, "Quivera");
    EXPECT_EQ (type.descriptiveName, "Quivera");
    EXPECT_EQ (type.manufacturerName, "Brenvik Audio");
    EXPECT_EQ (type.version, "1.4.7");
    EXPECT_TRUE (type.category.contains ("Fx")) << type.category;
    EXPECT_FALSE (type.isInstrument);
}

TEST (HostedPlugin, ShowsTheSixParametersInOrderThenTheClientsBypass)
{
    auto instance = PluginHost::createInstance (bundle(), 48000.0, 512);
    const auto& parameters = instance->getParameters();

    ASSERT_EQ (parameters.size(), 7);

    struct Expected { const char* name; const char* label; float normalisedDefault; const char* text; };
    // Defaults are normalised: Speed's 4.5 Hz in its 0.1 to 20 Hz range is (4.5 - 0.1) / 19.9,
    // written as 4.4f / 19.9f.
    const Expected expected[] = {
        { "Speed",      "Hz", 4.4f / 19.9f, "4.5" },
        { "Depth",      "%",  0.75f,        "75.0" },
        { "Waveform",   "",   0.0f,         "Sine" },
        { "Smoothing",  "%",  0.3f,         "30.0" },
        { "Pan Sync",   "",   0.0f,         "Off" },
        { "Tempo Sync", "",   0.0f,         "Off" },
    };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getLabel(), expected[i].label);
        EXPECT_NEAR (p->getDefaultValue(), expected[i].normalisedDefault, 1.0e-6f);
        // getValue is checked as well as getDefaultValue, so a fresh instance must actually start
        // at its defaults, not only declare them.
        EXPECT_NEAR (p->getValue(), expected[i].normalisedDefault, 1.0e-6f);
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i].text);
        EXPECT_TRUE (p->isAutomatable());
    }

    // The seventh parameter is the bypass added outside the six engine parameters, and the
    // instance must report that very object as its bypass parameter.
    auto* bypass = parameters[6];
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), bypass);
}

TEST (HostedPlugin, ParameterTextFollowsTheValueTheHostSets)
{
    auto instance = PluginHost::createInstance (bundle(), 48000.0, 512);
    const auto& parameters = instance->getParameters();

    // Speed: 0.05 × 19.9 + 0.1 = 1.095 Hz, which the 0.1 step rounds to 1.1. Waveform: 0.6 × 5 =
    // 3, the fourth name.
    parameters[0]->setValue (0.05f);           // speed: snaps to 1.1 Hz
    parameters[2]->setValue (0.6f);            // waveform: Noise
    parameters[4]->setValue (1.0f);            // pan sync: on

    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "1.1");
    EXPECT_EQ (parameters[2]->getCurrentValueAsText(), "Noise");
    EXPECT_EQ (parameters[4]->getCurrentValueAsText(), "On");
    // getText converts without setting: 0.2 × 5 = 1 is the second waveform, while the current
    // value stays Noise.
    EXPECT_EQ (parameters[2]->getText (0.2f, 100), "Triangle");
}

TEST (HostedPlugin, HasOneStereoBusEachWayAndTakesMonoAndStereoLayouts)
{
    auto instance = PluginHost::createInstance (bundle(), 48000.0, 512);

    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    // A fresh instance starts stereo both ways; checkBusesLayoutSupported below only asks and
    // leaves this layout in place.
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->checkBusesLayoutSupported (monoToStereo));

    juce::AudioProcessor::BusesLayout monoToMono;
    monoToMono.inputBuses.add (juce::AudioChannelSet::mono());
    monoToMono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (instance->checkBusesLayoutSupported (monoToMono));
}

TEST (HostedPlugin, PreparesProcessesBlocksAndSavesItsState)
{
    constexpr int blockSize = 256;
    auto instance = PluginHost::createInstance (bundle(), 48000.0, blockSize);
    // Prepared explicitly before processing, with the same rate and block size the instance was
    // created with.
    instance->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 16; ++block)
    {
        // Refilled each block because processBlock works in place; 16 blocks of 256 give 4096
        // samples for the tremolo to move through.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f);

        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (sample));
                // The test holds every sample to the 0.5 input's size, plus a float tolerance, so
                // the tremolo may only lower the level.
                ASSERT_LE (std::abs (sample), 0.5f + 1.0e-6f);
            }
    }

    instance->releaseResources();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    // Read after releaseResources; only a non-empty state is required, not its contents.
    EXPECT_GT (state.getSize(), 0u);
}
