#include "PluginLogSilencer.h"
#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>

namespace
{
    /** Takes --verbose out of the arguments, which Google Benchmark would refuse. */
    bool takeVerboseFlag (int& argc, char** argv)
    {
        const auto isVerbose = [] (const char* arg) { return std::strcmp (arg, "--verbose") == 0; };
        const auto end = std::remove_if (argv + 1, argv + argc, isVerbose);
        const auto found = end != argv + argc;

        argc = (int) (end - argv);
        argv[argc] = nullptr;
        return found;
    }
}

/** Benchmark entry point: the message manager exists for the whole run, and HOME points at
    a throw-away folder, since every processor writes its factory presets under HOME.

    Every processor also logs a line as it is made, hundreds in one run, which would land in
    the middle of the table; they are left out unless --verbose is given. The table's
    header and Google Benchmark's own messages still go to standard error.
*/
int main (int argc, char** argv)
{
    const auto verbose = takeVerboseFlag (argc, argv);

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    std::optional<PluginLogSilencer> quietPlugin;
    if (! verbose)
        quietPlugin.emplace();

    // The reporter that --benchmark_format asks for, owned by the library.
    auto* reporter = benchmark::CreateDefaultDisplayReporter();
    reporter->SetErrorStream (quietPlugin.has_value() ? &quietPlugin->errors() : &std::cerr);

    benchmark::RunSpecifiedBenchmarks (reporter);
    benchmark::Shutdown();
    return 0;
}
