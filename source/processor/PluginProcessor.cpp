#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterIds.h"
#include "presets/FactoryPresets.h"
#include "presets/StateBlockGuard.h"

namespace
{
    /** One oscillator cycle in beats, for each tempo-sync division, in search order.
        The triplet lengths are the six-decimal numbers the page shows, not exact thirds,
        so that the engine and the page agree on which division is nearest.
    */
    constexpr float musicalDivisions[] = {
        4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f,                      // "1/1" .. "1/32"
        1.333333f, 0.666667f, 0.333333f, 0.166667f, 0.083333f,      // "1/2T" .. "1/32T"
        1.6f, 0.8f, 0.4f, 0.2f, 0.1f                                // "1/2Q" .. "1/32Q"
    };

    /** Brings an advanced phase back into 0 up to 1. For every step below a whole cycle
        per sample this is one subtraction of 1; only a host tempo so high that a cycle is
        shorter than a sample needs more, and would otherwise push the phase, and with it
        the triangle's gain, without bound.
    */
    inline float wrapPhase (float phase) noexcept
    {
        return phase >= 1.0f ? phase - std::floor (phase) : phase;
    }

    /** The part of a cycle over which every hard edge of a waveform is smoothed. */
    constexpr float edgeWindow = 0.02f;

    enum Waveform
    {
        sine = 0,
        triangle,
        phasor,
        noise,
        square,
        pulse
    };
}

//==============================================================================
BrenvikTremoloAudioProcessor::BrenvikTremoloAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("Parameters"), createParameterLayout()),
      presetManager (apvts, "Quivera")
{
    std::vector<FactoryPreset> factoryPresets = FactoryPresets::create();
    presetManager.initialiseFactoryPresets (factoryPresets);

    speedParam     = apvts.getRawParameterValue (ParameterIds::SPEED_PARAM);
    depthParam     = apvts.getRawParameterValue (ParameterIds::DEPTH_PARAM);
    waveformParam  = apvts.getRawParameterValue (ParameterIds::WAVEFORM_PARAM);
    smoothingParam = apvts.getRawParameterValue (ParameterIds::SMOOTHING_PARAM);
    panSyncParam   = apvts.getRawParameterValue (ParameterIds::PAN_SYNC_PARAM);
    tempoSyncParam = apvts.getRawParameterValue (ParameterIds::TEMPO_SYNC_PARAM);
}

BrenvikTremoloAudioProcessor::~BrenvikTremoloAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout BrenvikTremoloAudioProcessor::createParameterLayout()
{
    using namespace ParameterIds;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { SPEED_PARAM, versionHint },
                                                             "Speed",
                                                             juce::NormalisableRange<float> (0.1f, 20.0f, 0.1f, 1.0f),
                                                             4.5f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("Hz")));

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { DEPTH_PARAM, versionHint },
                                                             "Depth",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f),
                                                             75.0f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("%")));

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { WAVEFORM_PARAM, versionHint },
                                                              "Waveform",
                                                              juce::StringArray { "Sine", "Triangle", "Phasor",
                                                                                  "Noise", "Square", "Pulse" },
                                                              0));

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { SMOOTHING_PARAM, versionHint },
                                                             "Smoothing",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f),
                                                             30.0f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("%")));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { PAN_SYNC_PARAM, versionHint },
                                                            "Pan Sync",
                                                            false));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { TEMPO_SYNC_PARAM, versionHint },
                                                            "Tempo Sync",
                                                            false));

    return layout;
}

//==============================================================================
const juce::String BrenvikTremoloAudioProcessor::getName() const     { return "Quivera"; }

double BrenvikTremoloAudioProcessor::getTailLengthSeconds() const    { return 0.0; }
bool BrenvikTremoloAudioProcessor::acceptsMidi() const               { return false; }
bool BrenvikTremoloAudioProcessor::producesMidi() const              { return false; }
bool BrenvikTremoloAudioProcessor::hasEditor() const                 { return true; }

// The plug-in has no program list of its own: presets live in the preset library.
int BrenvikTremoloAudioProcessor::getNumPrograms()                                 { return 1; }
int BrenvikTremoloAudioProcessor::getCurrentProgram()                              { return 0; }
void BrenvikTremoloAudioProcessor::setCurrentProgram (int)                         {}
const juce::String BrenvikTremoloAudioProcessor::getProgramName (int)              { return {}; }
void BrenvikTremoloAudioProcessor::changeProgramName (int, const juce::String&)    {}

//==============================================================================
void BrenvikTremoloAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    lfoPhase = 0.0f;
    smoothedLfoLeft = 0.0f;
    smoothedLfoRight = 0.0f;

    // The noise generator deliberately keeps its sequence and its current step across runs.
}

void BrenvikTremoloAudioProcessor::releaseResources() {}

//==============================================================================
float BrenvikTremoloAudioProcessor::tempoSyncedSpeed (float speed, double bpm) const noexcept
{
    const double beatsPerSecond = bpm / 60.0;

    float bestDistance = 1000.0f;
    float chosenBeats = 1.0f;

    for (auto beats : musicalDivisions)
    {
        const auto rate = (float) (beatsPerSecond / (double) beats);
        const auto distance = std::abs (speed - rate);

        // Strictly smaller, so that the earlier division wins a tie.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            chosenBeats = beats;
        }
    }

    return (float) (beatsPerSecond / (double) chosenBeats);
}

void BrenvikTremoloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto totalNumInputChannels  = getTotalNumInputChannels();
    const auto totalNumOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    for (auto channel = totalNumInputChannels; channel < totalNumOutputChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    auto speed = speedParam->load();
    const auto depth = depthParam->load() / 100.0f;
    const auto waveform = (int) waveformParam->load();
    const auto smoothing = smoothingParam->load();
    const auto panSync = panSyncParam->load() > 0.5f;
    const auto tempoSync = tempoSyncParam->load() > 0.5f;

    if (tempoSync)
    {
        if (auto* hostPlayHead = getPlayHead())
        {
            if (const auto position = hostPlayHead->getPosition())
            {
                // A tempo that is negative or not finite, or so large that its speed has
                // no float value, would drive the phase out of its 0..1 range, so it
                // counts as no tempo at all.
                if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm >= 0.0)
                    if (const auto syncedSpeed = tempoSyncedSpeed (speed, *bpm); std::isfinite (syncedSpeed))
                        speed = syncedSpeed;
            }
        }
    }

    phaseIncrement = speed / (float) currentSampleRate;

    const auto coefficient = 1.0f - (smoothing / 100.0f) * 0.99f;

    widenMonoInput (buffer);

    const auto gainFor = [depth] (float smoothedLfo) noexcept
    {
        return 1.0f - ((smoothedLfo + 1.0f) * 0.5f) * depth;
    };

    const auto numChannels = buffer.getNumChannels();

    if (panSync && numChannels == 2)
    {
        auto* left  = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            auto rightPhase = lfoPhase + 0.5f;
            if (rightPhase >= 1.0f)
                rightPhase -= 1.0f;

            // Both oscillators count noise steps from the left phase, so both channels
            // share one noise level and the second call never draws.
            const auto leftValue  = getLfoValue (lfoPhase,   waveform, lfoPhase);
            const auto rightValue = getLfoValue (rightPhase, waveform, lfoPhase);

            smoothValue (leftValue,  smoothedLfoLeft,  coefficient);
            smoothValue (rightValue, smoothedLfoRight, coefficient);

            left[i]  *= gainFor (smoothedLfoLeft);
            right[i] *= gainFor (smoothedLfoRight);

            lfoPhase = wrapPhase (lfoPhase + phaseIncrement);
        }
    }
    else
    {
        auto* first  = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
        auto* second = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = getLfoValue (lfoPhase, waveform, lfoPhase);
            const auto gain = gainFor (smoothValue (value, smoothedLfoLeft, coefficient));

            if (first != nullptr)   first[i]  *= gain;
            if (second != nullptr)  second[i] *= gain;

            lfoPhase = wrapPhase (lfoPhase + phaseIncrement);
        }
    }
}

void BrenvikTremoloAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The framework's bypass passes the input bus's channels through and clears the rest,
    // which would leave the right channel silent on a mono input; playing, the engine
    // carries that input on both. The engine's state stands still meanwhile.
    AudioProcessor::processBlockBypassed (buffer, midiMessages);
    widenMonoInput (buffer);
}

void BrenvikTremoloAudioProcessor::widenMonoInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2
         && buffer.getNumChannels() == 2 && numSamples > 0)
        buffer.copyFrom (1, 0, buffer.getReadPointer (0), numSamples);
}

//==============================================================================
float BrenvikTremoloAudioProcessor::getLfoValue (float phase, int waveform, float noisePhase)
{
    const auto p = phase;

    switch (waveform)
    {
        case sine:
            return std::sin ((p + p) * 3.1415927f);

        case triangle:
            if (p < 0.25f)  return 4.0f * p;
            if (p < 0.75f)  return 2.0f - 4.0f * p;
            return 4.0f * p - 4.0f;

        case phasor:
            // The ramp 2p - 1, with its fall at the end of the cycle and its rise at the
            // start both smoothed. The constants are the ramp's single-precision values
            // at the window edges, so the curves meet the ramp without a step.
            if (p > 0.98f)  return 0.96000004f - smoothTransition ((p - 0.98f) / edgeWindow) * 1.96000004f;
            if (p < 0.02f)  return smoothTransition (p / edgeWindow) * 0.04000002f - 1.0f;
            return (p + p) - 1.0f;

        case noise:
        {
            // Four random levels per cycle; each new level is entered by a crossfade
            // over the first 0.02 of its step.
            const auto s = noisePhase * 4.0f;
            const auto step = (int) s;

            if (step != lastNoiseStep)
            {
                previousNoiseValue = noiseValue;
                noiseValue = noiseRandom.nextFloat() * 2.0f - 1.0f;
                lastNoiseStep = step;
            }

            const auto f = s - (float) step;

            if (f < edgeWindow)
                return previousNoiseValue + smoothTransition (f / edgeWindow) * (noiseValue - previousNoiseValue);

            return noiseValue;
        }

        case square:
            if (p < 0.5f)
                return p < 0.02f ? 2.0f * smoothTransition (p / edgeWindow) - 1.0f : 1.0f;

            return p < 0.52f ? 1.0f - 2.0f * smoothTransition ((p - 0.5f) / edgeWindow) : -1.0f;

        case pulse:
            if (p < 0.2f)
                return p < 0.02f ? 2.0f * smoothTransition (p / edgeWindow) - 1.0f : 1.0f;

            return p < 0.22f ? 1.0f - 2.0f * smoothTransition ((p - 0.2f) / edgeWindow) : -1.0f;

        default:
            return 0.0f;
    }
}

//==============================================================================
juce::AudioProcessorEditor* BrenvikTremoloAudioProcessor::createEditor()
{
    return new BrenvikTremoloAudioProcessorEditor (*this);
}

//==============================================================================
void BrenvikTremoloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = presetManager.createStateXml())
        copyXmlToBinary (*xml, destData);
}

void BrenvikTremoloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that would hang the framework's XML parser, or that was cut off where the parser
    // would still find an element, changes nothing, like any other unreadable block.
    if (! StateBlockGuard::isSafeToParse (data, sizeInBytes) || StateBlockGuard::isCutShort (data, sizeInBytes))
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        presetManager.restoreStateFromXml (*xml);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrenvikTremoloAudioProcessor();
}
