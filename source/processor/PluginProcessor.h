#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetManager.h"

struct BrenvikTremoloAudioProcessorTestAccess;

//==============================================================================
/**
    Quivera's audio processor: a stereo tremolo.

    The framework's VST3 client makes one of these per plug-in instance. It owns the
    parameter state, the preset library and the running state of the tremolo engine.
    Only processBlock() runs on the audio thread; everything else runs on the host's
    message thread.
*/
class BrenvikTremoloAudioProcessor  : public juce::AudioProcessor
{
public:
    //==============================================================================
    BrenvikTremoloAudioProcessor();
    ~BrenvikTremoloAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    BrenvikPresetManager presetManager;

private:
    //==============================================================================
    friend struct BrenvikTremoloAudioProcessorTestAccess;

    float getLfoValue (float phase, int waveform, float noisePhase);

    static float smoothTransition (float x) noexcept  { return (3.0f - 2.0f * x) * x * x; }

    static float smoothValue (float target, float& state, float coefficient) noexcept
    {
        state = (target - state) * coefficient + state;
        return state;
    }

    float tempoSyncedSpeed (float speed, double bpm) const noexcept;

    /** Copies a mono input into the second channel of a stereo output. */
    void widenMonoInput (juce::AudioBuffer<float>& buffer) const noexcept;

    //==============================================================================
    // Engine state: touched only by prepareToPlay() and processBlock(), which never overlap.
    float lfoPhase = 0.0f;
    float phaseIncrement = 0.0f;
    double currentSampleRate = 44100.0;
    float smoothedLfoLeft = 0.0f;
    float smoothedLfoRight = 0.0f;

    juce::Random noiseRandom;
    float noiseValue = 0.0f;
    float previousNoiseValue = 0.0f;
    int lastNoiseStep = -1;

    // The parameters' plain values, looked up once so the audio thread never searches by ID.
    std::atomic<float>* speedParam = nullptr;
    std::atomic<float>* depthParam = nullptr;
    std::atomic<float>* waveformParam = nullptr;
    std::atomic<float>* smoothingParam = nullptr;
    std::atomic<float>* panSyncParam = nullptr;
    std::atomic<float>* tempoSyncParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenvikTremoloAudioProcessor)
};
