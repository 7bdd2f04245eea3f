#include "common/PluginLogSilencer.h"
#include "common/TemporaryHome.h"
#include "processor/PluginProcessor.h"
#include "window/MessageThread.h"
#include "window/ResourceRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

/** How long the plug-in window takes to open: from the moment the host asks for the
    editor until the browser view has asked the editor for the page and every file it
    refers to (answered at once from memory, so the page then has all it loads).

    A real window on a display with WebKitGTK, as in the window tests: run it under
    tests/window/run_under_xvfb.sh (see docs/performance.md). The program is a JUCE
    application like the window test programs, so that the browser view's helper process
    can start as this same program; the benchmarks run on a thread of their own beside the
    message loop. Nothing here asserts a time.
*/
namespace
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;

    /** What the page asks for when it loads, the page itself first. */
    const juce::StringArray pagePaths { "/", "/js/juce/check_native_interop.js", "/js/juce/index.js",
                                        "/modules/preset-manager.js", "/img/paper.jpg", "/img/carrot.png" };

    bool wholePageRequested()
    {
        const auto requested = ResourceRequests::get();

        for (const auto& path : pagePaths)
            if (! requested.contains (path))
                return false;

        return true;
    }

    class HostWindow  : public juce::DocumentWindow
    {
    public:
        HostWindow()  : DocumentWindow ("Quivera", juce::Colours::darkgrey, 0, true)   { setUsingNativeTitleBar (true); }
        void closeButtonPressed() override {}
    };

    /** The processor lives on the message thread for the whole run, like a plug-in in a host. */
    std::unique_ptr<BrenvikTremoloAudioProcessor> processor;

    void editorOpen (benchmark::State& state)
    {
        double pageRequestSeconds = 0.0;

        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor;
            std::unique_ptr<HostWindow> window;
            ResourceRequests::clear();

            // What a host does when the user opens the plug-in's window.
            const auto start = Clock::now();

            MessageThread::run ([&]
            {
                editor.reset (processor->createEditorIfNeeded());
                window = std::make_unique<HostWindow>();
                window->setContentNonOwned (editor.get(), true);
                window->setTopLeftPosition (60, 60);
                window->setVisible (true);
            });

            // When the browser view first asks for the page tells the view's own start-up
            // (WebKit's helper process) from the page's loading of its files.
            std::optional<Clock::time_point> pageAsked;

            const auto served = MessageThread::waitUntil ([&]
            {
                if (! pageAsked.has_value() && ResourceRequests::get().contains ("/"))
                    pageAsked = Clock::now();

                return wholePageRequested();
            }, 60s, 1ms);

            const auto end = Clock::now();
            state.SetIterationTime (std::chrono::duration<double> (end - start).count());

            if (pageAsked.has_value())
                pageRequestSeconds += std::chrono::duration<double> (*pageAsked - start).count();

            if (! served)
                state.SkipWithError ("the page and its files were not all requested within 60 s");

            MessageThread::run ([&]
            {
                window.reset();
                editor.reset();
            });

            // Let the closed view's helper process go before the next opening.
            MessageThread::idle (500ms);

            if (! served)
                break;
        }

        state.counters["untilPageAsked_ms"] = 1000.0 * pageRequestSeconds / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
        state.SetLabel ("createEditor until the page and its five files have been requested");
    }
}

BENCHMARK (editorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

//==============================================================================
/** Runs the benchmarks on a thread of their own while the message loop runs, then quits.
    The plug-in's log lines are left out of the output unless --verbose is given.
*/
class BenchmarkApplication  : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override       { return "Quivera editor benchmark"; }
    const juce::String getApplicationVersion() override    { return "1.0"; }
    bool moreThanOneInstanceAllowed() override             { return true; }
    void systemRequestedQuit() override                    {}

    void initialise (const juce::String&) override
    {
        arguments.push_back (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString());

        auto verbose = false;

        for (const auto& argument : getCommandLineParameterArray())
        {
            if (argument == "--verbose")
                verbose = true;
            else
                arguments.push_back (argument.toStdString());
        }

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        auto argc = (int) argv.size();
        benchmark::Initialize (&argc, argv.data());

        if (benchmark::ReportUnrecognizedArguments (argc, argv.data()))
        {
            setApplicationReturnValue (1);
            quit();
            return;
        }

        if (! verbose)
            quietPlugin.emplace();

        // The reporter that --benchmark_format asks for, owned by the library.
        auto* reporter = benchmark::CreateDefaultDisplayReporter();
        reporter->SetErrorStream (quietPlugin.has_value() ? &quietPlugin->errors() : &std::cerr);

        // The processor writes its factory presets under HOME: never the real user's.
        home = std::make_unique<TemporaryHome>();
        processor = std::make_unique<BrenvikTremoloAudioProcessor>();

        runner = std::thread ([reporter]
        {
            benchmark::RunSpecifiedBenchmarks (reporter);
            benchmark::Shutdown();
            juce::MessageManager::callAsync ([] { quit(); });
        });
    }

    void shutdown() override
    {
        if (runner.joinable())
            runner.join();

        processor.reset();
        home.reset();
        quietPlugin.reset();
    }

private:
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::optional<PluginLogSilencer> quietPlugin;
    std::unique_ptr<TemporaryHome> home;
    std::thread runner;
};

START_JUCE_APPLICATION (BenchmarkApplication)
