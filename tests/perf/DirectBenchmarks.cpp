#include "perf/InstanceBenchmarks.h"
#include "presets/FactoryPresets.h"
#include "processor/PluginProcessor.h"

/** The plug-in's own code without the plug-in format, for the same measurements as
    QuiveraHostedBenchmarks: making an instance, one block, memory per instance. Side by
    side the two give the VST3 wrapper's share. Run on request (see docs/performance.md).
*/
namespace
{
    using namespace InstanceBenchmarks;
    using Processor = BrenvikTremoloAudioProcessor;

    /** One processor made and prepared: the constructor writes the ten factory presets. */
    void directConstruction (benchmark::State& state)
    {
        timeCreateAndPrepare (state, [] { return std::make_unique<Processor>(); });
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

        processStereoBlocks (state, processor, blockSize);
        state.SetLabel (panSync ? "Sine, pan sync, processBlock" : "Sine, processBlock");
    }

    void directMemoryPerInstance (benchmark::State& state)
    {
        constexpr int numInstances = 64;

        for (auto _ : state)
        {
            const auto perInstance = measurePerInstanceMemory ([] { return std::make_unique<Processor>(); }, numInstances);
            state.counters["heapPerInstance"] = perInstance.heapBytes;
        }

        state.SetLabel ("bytes per prepared processor, 64 processors");
    }
}

BENCHMARK (directConstruction)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (factoryPresetWrites)->Unit (benchmark::kMillisecond);
BENCHMARK (directBlock)->ArgNames ({ "panSync", "block" })->ArgsProduct ({ { 0, 1 }, { 64, 512 } });
BENCHMARK (directMemoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
