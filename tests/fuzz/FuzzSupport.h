#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The two entry points that libFuzzer calls in every target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** Shared by the fuzz targets: one processor for the whole run, and checks that end the
    run with a message when an input leaves the plug-in in a state it must never reach.
*/
namespace FuzzSupport
{
    /** Made on first use, with JUCE's message manager alive from then on. The run script
        points HOME at a throw-away folder, since construction writes the factory presets.

        Neither is ever destroyed: libFuzzer ends the process with exit(), and JUCE's
        shutdown would then run after some of its own function-local statics are gone.
        Both stay reachable through these pointers, so the leak checker ignores them.
    */
    inline BrenvikTremoloAudioProcessor& getProcessor()
    {
        static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        static auto* processor = new BrenvikTremoloAudioProcessor();

        juce::ignoreUnused (juceInitialiser);
        return *processor;
    }

    /** Aborts, which libFuzzer reports as a crash together with the input. */
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "\n*** Invariant broken: %s\n", what);
        std::abort();
    }

    inline void require (bool condition, const char* what)
    {
        if (! condition)
            fail (what);
    }

    /** Every parameter holds a number the engine can use, inside its range. */
    inline void requireSaneParameters (BrenvikTremoloAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            const auto normalised = ranged->getValue();
            require (normalised >= 0.0f && normalised <= 1.0f, "a normalised parameter value is outside 0 to 1, or no number");

            const auto raw = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();

            require (std::isfinite (raw), "a raw parameter value is not finite");
            require (raw >= range.start && raw <= range.end, "a raw parameter value is outside its range");
        }
    }

    inline juce::MemoryBlock saveState (BrenvikTremoloAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** The state of a freshly made processor, taken once. */
    inline juce::MemoryBlock& freshState()
    {
        static juce::MemoryBlock block = saveState (getProcessor());
        return block;
    }

    /** Start-up shared by the targets. Nothing installs the custom-state hook in the
        plug-in, but it may one day: give parsed custom state a reader, so that its
        parsing is fuzzed too.
    */
    inline int initialise()
    {
        getProcessor().presetManager.setCustomState = [] (const juce::var& state)
        {
            juce::ignoreUnused (juce::JSON::toString (state));
        };

        freshState();
        return 0;
    }

    inline void restoreState (BrenvikTremoloAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}
