#include "common/ProcessorTestAccess.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

#include <cmath>

/** How fast the tremolo engine runs, beside a floor loop that does only the work that
    no tremolo can avoid. Run on request (see docs/performance.md); nothing here asserts
    a time.
*/
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numChannels = 2;

    const char* const waveformNames[] = { "Sine", "Triangle", "Phasor", "Noise", "Square", "Pulse" };

    void fillWithSignal (juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.01f * (float) i) + 0.25f);
    }

    /** Frames per second and the real-time factor (seconds of 48 kHz audio per second of work). */
    void reportThroughput (benchmark::State& state, int blockSize)
    {
        const auto frames = (double) state.iterations() * blockSize;
        state.counters["frames/s"] = benchmark::Counter (frames, benchmark::Counter::kIsRate);
        state.counters["xRealtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    }

    void processBlock (benchmark::State& state)
    {
        const auto waveform = (int) state.range (0);
        const auto panSync = state.range (1) != 0;
        const auto blockSize = (int) state.range (2);

        BrenvikTremoloAudioProcessor processor;
        BrenvikTremoloAudioProcessorTestAccess access (processor);
        processor.prepareToPlay (sampleRate, blockSize);

        access.waveformParam()->store ((float) waveform);
        access.panSyncParam()->store (panSync ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        fillWithSignal (buffer);
        juce::MidiBuffer midi;

        // The engine flushes denormals itself, so the signal fading towards zero over
        // many passes costs nothing extra.
        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            benchmark::ClobberMemory();
        }

        state.SetLabel (std::string (waveformNames[waveform]) + (panSync ? ", pan sync" : ""));
        reportThroughput (state, blockSize);
    }

    /** The irreducible work of any sine tremolo on a stereo block: per channel and sample
        one sinf, one smoother step and one multiply, with the phase advanced and wrapped
        (the right channel half a cycle on, so both sines see arguments below 2 pi).
    */
    struct FloorTremolo
    {
        float phase = 0.0f;
        float increment = (float) (4.5 / sampleRate);
        float coefficient = 0.703f;
        float smoothedLeft = 0.0f;
        float smoothedRight = 0.0f;

        void process (juce::AudioBuffer<float>& buffer) noexcept
        {
            juce::ScopedNoDenormals noDenormals;
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);
            const auto n = buffer.getNumSamples();

            for (int i = 0; i < n; ++i)
            {
                auto rightPhase = phase + 0.5f;
                if (rightPhase >= 1.0f)
                    rightPhase -= 1.0f;

                smoothedLeft  += (std::sin (phase * 6.2831855f)      - smoothedLeft)  * coefficient;
                smoothedRight += (std::sin (rightPhase * 6.2831855f) - smoothedRight) * coefficient;

                left[i]  *= smoothedLeft;
                right[i] *= smoothedRight;

                phase += increment;
                if (phase >= 1.0f)
                    phase -= 1.0f;
            }
        }
    };

    void floorLoop (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        fillWithSignal (buffer);
        FloorTremolo floor;

        for (auto _ : state)
        {
            floor.process (buffer);
            benchmark::ClobberMemory();
        }

        state.SetLabel ("floor: one sinf, one smoother step, one multiply per channel per sample");
        reportThroughput (state, blockSize);
    }
}

BENCHMARK (floorLoop)->ArgName ("block")->Arg (64)->Arg (512);

BENCHMARK (processBlock)
    ->ArgNames ({ "waveform", "panSync", "block" })
    ->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 0, 1 }, { 64, 512 } });
