#include "PluginLogSilencer.h"
#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>
#include <tuple>
#include <vector>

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

    /** Hands the results on in the order in which the benchmarks are declared, once the
        run is over.

        With --benchmark_enable_random_interleaving the repetitions of all benchmarks run in
        a shuffled order, which keeps a slow spell of a shared machine from landing on one
        benchmark only; the library reports each result, and each benchmark's medians, as
        they come, so the table would be shuffled too. Held back and sorted, it reads like
        a run without interleaving. The context (the machine, the library's notes) still
        comes first, at once.
    */
    class DeclarationOrderReporter  : public benchmark::BenchmarkReporter
    {
    public:
        explicit DeclarationOrderReporter (benchmark::BenchmarkReporter& reporterToUse)
            : reporter (reporterToUse)
        {
        }

        bool ReportContext (const Context& context) override
        {
            return reporter.ReportContext (context);
        }

        void ReportRuns (const std::vector<Run>& runs) override
        {
            results.insert (results.end(), runs.begin(), runs.end());
        }

        void Finalize() override
        {
            // Stable: one benchmark's repetitions keep their order, with its medians after them.
            std::stable_sort (results.begin(), results.end(), [] (const Run& a, const Run& b)
            {
                return std::tie (a.family_index, a.per_family_instance_index)
                     < std::tie (b.family_index, b.per_family_instance_index);
            });

            if (! results.empty())
                reporter.ReportRuns (results);

            reporter.Finalize();
        }

    private:
        benchmark::BenchmarkReporter& reporter;
        std::vector<Run> results;
    };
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

    DeclarationOrderReporter inDeclarationOrder (*reporter);
    inDeclarationOrder.SetOutputStream (&reporter->GetOutputStream());
    inDeclarationOrder.SetErrorStream (&reporter->GetErrorStream());

    benchmark::RunSpecifiedBenchmarks (&inDeclarationOrder);
    benchmark::Shutdown();
    return 0;
}
