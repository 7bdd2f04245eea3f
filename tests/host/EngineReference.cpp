/*  QuiveraEngineReference: runs the tremolo engine directly, without any plug-in
    format around it, so that the host-level tests can compare the built bundle with it.

    It is a program of its own because the test host already carries JUCE's hosting
    build of the framework, and the plug-in's shared code brings a second, differently
    configured build of the same framework: the two cannot share one process.

    Usage:
        QuiveraEngineReference --sample-rate SR --input-channels N --blocks B1,B2,...
                               [--param ID=normalisedValue ...] [--tempo BPM]
                               <input.raw> <output.raw>

    input.raw holds N channels of 32-bit floats one after the other (planar), each as
    long as the blocks together; output.raw receives the stereo output in the same form.
*/

#include "common/TemporaryHome.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    struct TempoPlayHead  : public juce::AudioPlayHead
    {
        double bpm = 120.0;
        juce::int64 time = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (time);
            info.setIsPlaying (true);
            info.setBpm (bpm);
            return info;
        }
    };

    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "QuiveraEngineReference: %s\n", message.toRawUTF8());
        std::exit (1);
    }

    int run (const juce::StringArray& args)
    {
        double sampleRate = 48000.0;
        int inputChannels = 2;
        juce::Array<int> blocks;
        juce::StringPairArray parameters;
        std::optional<double> tempo;
        juce::StringArray files;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto next = [&] { if (i + 1 >= args.size()) fail ("missing value after " + arg); return args[++i]; };

            if (arg == "--sample-rate")          sampleRate = next().getDoubleValue();
            else if (arg == "--input-channels")  inputChannels = next().getIntValue();
            else if (arg == "--tempo")           tempo = next().getDoubleValue();
            else if (arg == "--param")
            {
                const auto assignment = next();
                parameters.set (assignment.upToFirstOccurrenceOf ("=", false, false),
                                assignment.fromFirstOccurrenceOf ("=", false, false));
            }
            else if (arg == "--blocks")
            {
                for (const auto& size : juce::StringArray::fromTokens (next(), ",", {}))
                    blocks.add (size.getIntValue());
            }
            else
            {
                files.add (arg);
            }
        }

        if (files.size() != 2 || blocks.isEmpty() || (inputChannels != 1 && inputChannels != 2))
            fail ("usage: --sample-rate SR --input-channels 1|2 --blocks B1,B2,... [--param ID=value] [--tempo BPM] in.raw out.raw");

        int numSamples = 0;
        int largestBlock = 0;
        for (auto b : blocks)
        {
            numSamples += b;
            largestBlock = std::max (largestBlock, b);
        }

        juce::MemoryBlock inputData;
        if (! juce::File (files[0]).loadFileAsData (inputData)
             || inputData.getSize() != (size_t) inputChannels * (size_t) numSamples * sizeof (float))
            fail ("cannot read the input or it has the wrong length: " + files[0]);

        const auto* input = static_cast<const float*> (inputData.getData());

        BrenvikTremoloAudioProcessor processor;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        if (! processor.setBusesLayout (layout))
            fail ("the processor refused the channel layout");

        // As a host does: the parameter takes the normalised value and snaps it itself.
        for (const auto& id : parameters.getAllKeys())
        {
            auto* parameter = processor.apvts.getParameter (id);
            if (parameter == nullptr)
                fail ("no parameter " + id);

            parameter->setValueNotifyingHost (std::strtof (parameters[id].toRawUTF8(), nullptr));
        }

        TempoPlayHead playHead;
        if (tempo.has_value())
        {
            playHead.bpm = *tempo;
            processor.setPlayHead (&playHead);
        }

        processor.setRateAndBufferSizeDetails (sampleRate, largestBlock);
        processor.prepareToPlay (sampleRate, largestBlock);

        std::vector<float> output ((size_t) numSamples * 2);
        juce::AudioBuffer<float> buffer (2, largestBlock);
        juce::MidiBuffer midi;
        int position = 0;

        for (auto blockSize : blocks)
        {
            buffer.setSize (2, blockSize, false, false, true);
            buffer.clear();

            for (int channel = 0; channel < inputChannels; ++channel)
                buffer.copyFrom (channel, 0, input + (size_t) channel * (size_t) numSamples + (size_t) position, blockSize);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                std::copy (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize,
                           output.data() + (size_t) channel * (size_t) numSamples + (size_t) position);

            position += blockSize;
            playHead.time += blockSize;
        }

        processor.releaseResources();

        if (! juce::File (files[1]).replaceWithData (output.data(), output.size() * sizeof (float)))
            fail ("cannot write " + files[1]);

        return 0;
    }
}

int main (int argc, char** argv)
{
    // The processor writes its factory presets under HOME: never into the user's own.
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
