#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

/** Benchmark entry point: the message manager exists for the whole run, and HOME points at
    a throw-away folder, since every processor writes its factory presets under HOME.
*/
int main (int argc, char** argv)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
