#include "host/PluginHost.h"
#include "perf/InstanceBenchmarks.h"

#include <stdexcept>

/** The built bundle as a DAW runs it, through JUCE's VST3 hosting: how long an instance
    takes to make, what one audio block costs through the plug-in format, and how much
    memory an instance holds. QuiveraDirectBenchmarks measures the same without the format,
    so that the two side by side give the wrapper's share. Run on request (see
    docs/performance.md); nothing here asserts a time.
*/
namespace
{
    using namespace InstanceBenchmarks;

    /** A new instance from the description that a host keeps after scanning the bundle
        once, as a DAW makes one when a track gets the plug-in.
    */
    std::unique_ptr<juce::AudioPluginInstance> makeInstance (int blockSize)
    {
        static const auto description = []
        {
            const auto types = PluginHost::describe (PluginHost::getBundleUnderTest());

            if (types.isEmpty())
                throw std::runtime_error ("no plug-in class found in the bundle under test");

            return *types.getFirst();
        }();

        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

        if (instance == nullptr)
            throw std::runtime_error ("cannot create the plug-in: " + error.toStdString());

        return instance;
    }

    /** One instance made and ready to play, as when a track gets the plug-in: the factory
        creates it (its constructor checks the ten factory presets, which the instances
        before it left intact) and the host prepares it. Another instance is alive
        meanwhile, so the module is already loaded, as it is in any project that uses the
        plug-in once.
    */
    void hostedConstruction (benchmark::State& state)
    {
        const auto alreadyLoaded = makeInstance (preparedBlockSize);

        timeCreateAndPrepare (state, [] { return makeInstance (preparedBlockSize); });
        state.SetLabel ("create and prepare one instance, module already loaded");
    }

    /** The same with no factory folder, so that the constructor writes all ten presets, as
        the first instance on a machine does.
    */
    void hostedConstructionIntoAnEmptyFolder (benchmark::State& state)
    {
        const auto alreadyLoaded = makeInstance (preparedBlockSize);

        timeCreateAndPrepare (state, [] { return makeInstance (preparedBlockSize); }, FactoryFolder::empty);
        state.SetLabel ("the same, no factory presets yet");
    }

    /** The same for the first instance: the host loads the module and reads its factory too. */
    void hostedConstructionWithModuleLoad (benchmark::State& state)
    {
        timeCreateAndPrepare (state, [] { return makeInstance (preparedBlockSize); });
        state.SetLabel ("the first instance: load the module, create and prepare");
    }

    /** One stereo block through the hosted plug-in, sine, default setting, pan sync as given. */
    void hostedBlock (benchmark::State& state)
    {
        const auto panSync = state.range (0) != 0;
        const auto blockSize = (int) state.range (1);

        auto instance = makeInstance (blockSize);
        instance->getParameters()[4]->setValueNotifyingHost (panSync ? 1.0f : 0.0f);
        instance->prepareToPlay (sampleRate, blockSize);

        processStereoBlocks (state, *instance, blockSize);
        state.SetLabel (panSync ? "Sine, pan sync, through VST3" : "Sine, through VST3");
    }

    /** The heap and resident memory that each of 64 open instances adds, as counters. */
    void memoryPerInstance (benchmark::State& state)
    {
        constexpr int numInstances = 64;

        for (auto _ : state)
        {
            const auto perInstance = measurePerInstanceMemory ([] { return makeInstance (preparedBlockSize); }, numInstances);
            state.counters["heapPerInstance"] = perInstance.heapBytes;
            state.counters["residentPerInstance"] = perInstance.residentBytes;
        }

        state.SetLabel ("bytes per open, prepared instance (512-sample blocks), 64 instances");
    }
}

BENCHMARK (hostedConstruction)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (hostedConstructionIntoAnEmptyFolder)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (hostedConstructionWithModuleLoad)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (hostedBlock)->ArgNames ({ "panSync", "block" })->ArgsProduct ({ { 0, 1 }, { 64, 512 } });
BENCHMARK (memoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
