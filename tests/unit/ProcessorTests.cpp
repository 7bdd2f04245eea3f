/*
 * Tests the processor's answers to fixed host questions, its programs, buses and accepted channel
 * layouts, and the engine state it starts with. `BrenvikTremoloAudioProcessorTestAccess` exposes
 * the private oscillator, smoothing and noise state, and the cached parameter pointers, as
 * references the tests can read and write. With these, the tests check what `prepareToPlay`,
 * `processBlock` and `releaseResources` each reset or keep, and that separate instances draw
 * different noise.
 */
#include "common/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
    using Processor = BrenvikTremoloAudioProcessor;
    using Access = BrenvikTremoloAudioProcessorTestAccess;
}

TEST (Processor, AnswersTheHostsFixedQuestions)
{
    Processor processor;

    EXPECT_EQ (processor.getName(), "Quivera");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (Processor, HasOneProgramWithoutNameAndIgnoresProgramChanges)
{
    Processor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (auto index : { 0, 1, -1 })
        EXPECT_EQ (processor.getProgramName (index), juce::String()) << "index " << index;

    // Program index 3 does not exist and is ignored; renaming is ignored as well. Both leave the
    // single unnamed program.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
}

TEST (Processor, DeclaresOneStereoInputAndOneStereoOutputBus)
{
    Processor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    auto* input = processor.getBus (true, 0);
    auto* output = processor.getBus (false, 0);

    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (input->isEnabled());
    EXPECT_TRUE (output->isEnabled());

    // The bus arrangement is fixed: the host cannot add or remove buses.
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (Processor, AcceptsEveryChannelLayout)
{
    const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> layouts[] = {
        { juce::AudioChannelSet::mono(),   juce::AudioChannelSet::mono() },
        { juce::AudioChannelSet::mono(),   juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic() },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1() },
    };

    for (const auto& [in, out] : layouts)
    {
        // A fresh processor for each layout, so a layout that was accepted earlier cannot affect
        // the next check.
        Processor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);

        // The channel counts are checked after the layout is applied, to show each layout really
        // took effect and was not only accepted.
        EXPECT_TRUE (processor.setBusesLayout (layout)) << in.getDescription() << " -> " << out.getDescription();
        EXPECT_EQ (processor.getTotalNumInputChannels(), in.size());
        EXPECT_EQ (processor.getTotalNumOutputChannels(), out.size());
    }
}

TEST (Processor, StartsWithTheEngineAtRestAndTheParametersWired)
{
    Processor processor;
    Access access (processor);

    // 44100 is the rate the engine holds before any `prepareToPlay` call.
    EXPECT_EQ (access.currentSampleRate(), 44100.0);
    EXPECT_EQ (access.lfoPhase(), 0.0f);
    EXPECT_EQ (access.smoothedLfoLeft(), 0.0f);
    EXPECT_EQ (access.smoothedLfoRight(), 0.0f);
    EXPECT_EQ (access.noiseValue(), 0.0f);
    EXPECT_EQ (access.previousNoiseValue(), 0.0f);
    // -1 marks that no noise step has been taken yet, so the first step cannot match it.
    EXPECT_EQ (access.lastNoiseStep(), -1);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Default");

    const std::pair<std::atomic<float>*, const char*> pointers[] = {
        { access.speedParam(),     "SPEED_PARAM" },
        { access.depthParam(),     "DEPTH_PARAM" },
        { access.waveformParam(),  "WAVEFORM_PARAM" },
        { access.smoothingParam(), "SMOOTHING_PARAM" },
        { access.panSyncParam(),   "PAN_SYNC_PARAM" },
        { access.tempoSyncParam(), "TEMPO_SYNC_PARAM" },
    };

    for (const auto& [pointer, id] : pointers)
        EXPECT_EQ (pointer, processor.apvts.getRawParameterValue (id)) << id;

    EXPECT_FLOAT_EQ (access.speedParam()->load(), 4.5f);
}

TEST (Processor, PrepareToPlayRestartsTheOscillatorButKeepsTheNoise)
{
    Processor processor;
    Access access (processor);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (access.currentSampleRate(), 48000.0);

    // Sets every piece of engine state to a nonzero value so that the second `prepareToPlay` shows
    // which parts it resets.
    access.lfoPhase() = 0.7f;
    access.smoothedLfoLeft() = 0.3f;
    access.smoothedLfoRight() = -0.4f;
    access.noiseValue() = 0.25f;
    access.previousNoiseValue() = -0.5f;
    access.lastNoiseStep() = 2;

    processor.prepareToPlay (96000.0, 64);

    EXPECT_EQ (access.currentSampleRate(), 96000.0);
    EXPECT_EQ (access.lfoPhase(), 0.0f);
    EXPECT_EQ (access.smoothedLfoLeft(), 0.0f);
    EXPECT_EQ (access.smoothedLfoRight(), 0.0f);
    // The noise values and the last noise step keep the values written above, so the noise
    // sequence continues across re-preparation.
    EXPECT_EQ (access.noiseValue(), 0.25f);
    EXPECT_EQ (access.previousNoiseValue(), -0.5f);
    EXPECT_EQ (access.lastNoiseStep(), 2);
}

TEST (Processor, ReleaseResourcesLeavesTheEngineWhereItWas)
{
    Processor processor;
    Access access (processor);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    const auto phase = access.lfoPhase();
    const auto smoothed = access.smoothedLfoLeft();
    // The first 256-sample block must move the phase forward. Otherwise the doubling check below
    // would pass trivially at zero.
    ASSERT_GT (phase, 0.0f);

    processor.releaseResources();

    EXPECT_EQ (access.lfoPhase(), phase);
    EXPECT_EQ (access.smoothedLfoLeft(), smoothed);

    processor.processBlock (buffer, midi);
    // The phase started at 0 and the sample rate, speed and block size are unchanged, so a second
    // block adds the same step again. Two blocks therefore give twice the phase, showing that
    // `releaseResources` did not reset it.
    EXPECT_NEAR (access.lfoPhase(), 2.0f * phase, 1.0e-5f);
}

TEST (Processor, EveryInstanceSeedsItsOwnNoiseGenerator)
{
    Processor first;
    Processor second;

    Access a (first);
    Access b (second);

    bool anyDifferent = false;

    for (int i = 0; i < 8; ++i)
        anyDifferent |= a.noiseRandom().nextInt() != b.noiseRandom().nextInt();

    EXPECT_TRUE (anyDifferent);
}
