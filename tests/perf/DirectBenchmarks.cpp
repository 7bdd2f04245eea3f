#include "load/HostProcess.h"
#include "presets/FactoryPresets.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

/** The plug-in's own code without the plug-in format, for the same measurements as
    QuiveraHostedBenchmarks: making an instance, one block, memory per instance. Side by
    side the two give the VST3 wrapper's share. Run on request (see docs/performance.md).
*/
namespace
{
    constexpr double sampleRate = 48000.0;
    using Clock = std::chrono::steady_clock;
    using Processor = BrenvikTremoloAudioProcessor;

    /** One processor made and prepared: the constructor writes the ten factory presets. */
    void directConstruction (benchmark::State& state)
    {
        for (auto _ : state)
        {
            const auto start = Clock::now();
            auto processor = std::make_unique<Processor>();
            processor->prepareToPlay (sampleRate, 512);
            state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());

            processor.reset();
            HostProcess::dispatchPendingMessages();
        }

        state.SetLabel ("construct and prepare one processor");
    }

    /** The part of construction that touches the disk: the ten factory preset files, each
        written to a temporary file and moved into place.
    */
    void factoryPresetWrites (benchmark::State& state)
    {
        Processor processor;
        const auto records = FactoryPresets::create();

        for (auto _ : state)
            processor.presetManager.initialiseFactoryPresets (records);

        state.SetLabel ("write the ten factory preset files");
    }

    /** One stereo block straight into processBlock, sine, default setting, pan sync as given. */
    void directBlock (benchmark::State& state)
    {
        const auto panSync = state.range (0) != 0;
        const auto blockSize = (int) state.range (1);

        Processor processor;
        processor.apvts.getParameter ("PAN_SYNC_PARAM")->setValueNotifyingHost (panSync ? 1.0f : 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);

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
        state.SetLabel (panSync ? "Sine, pan sync, processBlock" : "Sine, processBlock");
    }

    void directMemoryPerInstance (benchmark::State& state)
    {
        constexpr int numInstances = 64;

        for (auto _ : state)
        {
            const Processor first;
            HostProcess::dispatchPendingMessages();

            const auto heapBefore = HostProcess::heapInUse();
            std::vector<std::unique_ptr<Processor>> processors;

            for (int i = 0; i < numInstances; ++i)
            {
                processors.push_back (std::make_unique<Processor>());
                processors.back()->prepareToPlay (sampleRate, 512);
            }

            HostProcess::dispatchPendingMessages();
            state.counters["heapPerInstance"] = (double) (HostProcess::heapInUse() - heapBefore) / numInstances;

            processors.clear();
            HostProcess::dispatchPendingMessages();
        }

        state.SetLabel ("bytes per prepared processor, 64 processors");
    }
}

BENCHMARK (directConstruction)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (factoryPresetWrites)->Unit (benchmark::kMillisecond);
BENCHMARK (directBlock)->ArgNames ({ "panSync", "block" })->ArgsProduct ({ { 0, 1 }, { 64, 512 } });
BENCHMARK (directMemoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
