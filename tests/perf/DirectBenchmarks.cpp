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

    /** One processor made and prepared, over the factory folder that the one before left
        intact: the constructor reads the ten factory presets and writes none.
    */
    void directConstruction (benchmark::State& state)
    {
        timeCreateAndPrepare (state, [] { return std::make_unique<Processor>(); });
        state.SetLabel ("construct and prepare one processor, factory presets intact");
    }

    /** The same with no factory folder: the constructor writes all ten factory presets. */
    void directConstructionIntoAnEmptyFolder (benchmark::State& state)
    {
        timeCreateAndPrepare (state, [] { return std::make_unique<Processor>(); }, FactoryFolder::empty);
        state.SetLabel ("construct and prepare one processor, no factory presets yet");
    }

    /** The part of construction that touches the disk, over an intact factory folder:
        ten files compared with their text.
    */
    void factoryPresetCheck (benchmark::State& state)
    {
        Processor processor;
        const auto records = FactoryPresets::create();

        for (auto _ : state)
            processor.presetManager.initialiseFactoryPresets (records);

        state.SetLabel ("check the ten intact factory preset files");
    }

    /** The same step into an empty folder: ten files, each written to a temporary file,
        flushed to disk and moved into place. Emptying the folder is not timed.
    */
    void factoryPresetWrites (benchmark::State& state)
    {
        Processor processor;
        const auto records = FactoryPresets::create();

        for (auto _ : state)
        {
            state.PauseTiming();
            factoryPresetFolder().deleteRecursively();
            state.ResumeTiming();

            processor.presetManager.initialiseFactoryPresets (records);
        }

        state.SetLabel ("write the ten factory preset files into an empty folder");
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
BENCHMARK (directConstructionIntoAnEmptyFolder)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (factoryPresetCheck)->Unit (benchmark::kMillisecond);
BENCHMARK (factoryPresetWrites)->Unit (benchmark::kMillisecond);
BENCHMARK (directBlock)->ArgNames ({ "panSync", "block" })->ArgsProduct ({ { 0, 1 }, { 64, 512 } });
BENCHMARK (directMemoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
