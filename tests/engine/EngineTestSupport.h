#pragma once

#include "common/ProcessorTestAccess.h"

#include <optional>

/** Shared pieces of the engine tests: a processor with direct access to its engine
    state, settings written straight into the parameters' plain values (which is all
    the engine reads), and a play head that offers exactly the tempo a test asks for.
*/
namespace EngineTest
{
    using Processor = BrenvikTremoloAudioProcessor;
    using Access = BrenvikTremoloAudioProcessorTestAccess;

    enum Waveform { sine = 0, triangle, phasor, noise, square, pulse };

    inline const char* waveformName (int waveform)
    {
        static const char* const names[] = { "Sine", "Triangle", "Phasor", "Noise", "Square", "Pulse" };
        return juce::isPositiveAndBelow (waveform, 6) ? names[waveform] : "out of range";
    }

    /** The six settings in the engine's own units. */
    struct Settings
    {
        float speed = 4.5f;
        float depth = 75.0f;
        int waveform = sine;
        float smoothing = 30.0f;
        bool panSync = false;
        bool tempoSync = false;
    };

    /** A play head that can have no position, a position without tempo, or any tempo. */
    struct PlayHeadFixture  : public juce::AudioPlayHead
    {
        bool hasPosition = true;
        std::optional<double> bpm;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            info.setTimeInSamples (0);
            info.setIsPlaying (true);

            if (bpm.has_value())
                info.setBpm (*bpm);

            return info;
        }
    };

    /** A processor, prepared, with its engine state in reach. */
    struct EngineUnderTest
    {
        explicit EngineUnderTest (double sampleRate = 48000.0, int blockSize = 512)
        {
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void apply (const Settings& s)
        {
            access.speedParam()->store (s.speed);
            access.depthParam()->store (s.depth);
            access.waveformParam()->store ((float) s.waveform);
            access.smoothingParam()->store (s.smoothing);
            access.panSyncParam()->store (s.panSync ? 1.0f : 0.0f);
            access.tempoSyncParam()->store (s.tempoSync ? 1.0f : 0.0f);
        }

        void setLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);
            const auto accepted = processor.setBusesLayout (layout);
            jassert (accepted);
            juce::ignoreUnused (accepted);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        Processor processor;
        Access access { processor };
    };

    /** A buffer in which every sample of channel c holds values[c]: with an input of
        1 the output is the gain itself.
    */
    inline juce::AudioBuffer<float> constantBuffer (int numChannels, int numSamples, std::initializer_list<float> values)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        auto value = values.begin();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto v = value != values.end() ? *value++ : 1.0f;
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), v, numSamples);
        }

        return buffer;
    }

    /** A deterministic test signal that differs from sample to sample and channel to channel. */
    inline juce::AudioBuffer<float> signalBuffer (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, 0.8f * std::sin (0.05f * (float) (i + 1) * (float) (channel + 1)) + 0.1f);

        return buffer;
    }
}
