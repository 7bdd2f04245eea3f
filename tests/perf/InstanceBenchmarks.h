#pragma once

#include "load/HostProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

/** The measurements that QuiveraHostedBenchmarks and QuiveraDirectBenchmarks make alike.
    The two programs differ only in how they make an instance, so that their figures side
    by side give the plug-in format's share.
*/
namespace InstanceBenchmarks
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedBlockSize = 512;

    /** The folder into which every instance writes the factory presets that it finds
        missing or changed: under HOME, which the benchmark programs point at a throw-away
        folder.
    */
    inline juce::File factoryPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile ("Library/Quivera/Presets/Factory");
    }

    /** Whether an instance finds the factory presets in place, as every instance but the
        first on a machine does, or finds none and writes all ten.
    */
    enum class FactoryFolder { intact, empty };

    /** Times making and preparing one instance per iteration; destroying it, and emptying
        the factory folder beforehand when asked to, is not timed.
        makeInstance returns a std::unique_ptr to a new instance.
    */
    template <typename MakeInstance>
    void timeCreateAndPrepare (benchmark::State& state, MakeInstance&& makeInstance,
                               FactoryFolder factoryFolder = FactoryFolder::intact)
    {
        using Clock = std::chrono::steady_clock;

        for (auto _ : state)
        {
            if (factoryFolder == FactoryFolder::empty)
                factoryPresetFolder().deleteRecursively();

            const auto start = Clock::now();
            auto instance = makeInstance();
            instance->prepareToPlay (sampleRate, preparedBlockSize);
            state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());

            instance.reset();
            HostProcess::dispatchPendingMessages();
        }
    }

    /** Processes one stereo block of a steady test signal per iteration and reports how
        many times real time that runs. The processor must be prepared for blockSize.
        A template, so that a concrete processor is called as directly as it can be.
    */
    template <typename Processor>
    void processStereoBlocks (benchmark::State& state, Processor& processor, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.01f * (float) i) + 0.25f);

        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            benchmark::ClobberMemory();
        }

        const auto frames = (double) state.iterations() * blockSize;
        state.counters["xRealtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    }

    struct PerInstanceMemory
    {
        double heapBytes = 0.0;
        double residentBytes = 0.0;
    };

    /** What each of numInstances open, prepared instances adds to the heap and to the
        resident size. A first instance is made beforehand, so that what loads once and
        stays (the module, its statics) does not count.
    */
    template <typename MakeInstance>
    PerInstanceMemory measurePerInstanceMemory (MakeInstance&& makeInstance, int numInstances)
    {
        const auto first = makeInstance();
        HostProcess::dispatchPendingMessages();

        const auto heapBefore = HostProcess::heapInUse();
        const auto residentBefore = HostProcess::residentBytes();

        std::vector<decltype (makeInstance())> instances;

        for (int i = 0; i < numInstances; ++i)
        {
            instances.push_back (makeInstance());
            instances.back()->prepareToPlay (sampleRate, preparedBlockSize);
        }

        HostProcess::dispatchPendingMessages();

        PerInstanceMemory perInstance;
        perInstance.heapBytes = (double) (HostProcess::heapInUse() - heapBefore) / numInstances;
        perInstance.residentBytes = (double) (HostProcess::residentBytes() - residentBefore) / numInstances;

        instances.clear();
        HostProcess::dispatchPendingMessages();
        return perInstance;
    }
}
