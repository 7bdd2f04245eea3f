#pragma once

#include "common/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

/** Runs the GoogleTest cases of a windowed test program on a thread of their own,
    while the main thread runs the real message loop that windows, the browser view
    and a hosted plug-in need.

    The program is a proper JUCE application, so the browser view's WebKit helper
    process can start as this same program, as it does in any JUCE app. Test bodies
    reach the message thread through MessageThread.h and wait for it with time limits.
*/
class GuiTestApplication  : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override       { return "Quivera window tests"; }
    const juce::String getApplicationVersion() override    { return "1.0"; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String&) override
    {
        arguments.push_back (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString());

        for (const auto& argument : getCommandLineParameterArray())
            arguments.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        auto argc = (int) argv.size();
        ::testing::InitGoogleTest (&argc, argv.data());

        // Nothing a test does may reach the real user's presets.
        home = std::make_unique<TemporaryHome>();

        runner = std::thread ([this]
        {
            const auto result = RUN_ALL_TESTS();

            juce::MessageManager::callAsync ([this, result]
            {
                setApplicationReturnValue (result);
                quit();
            });
        });
    }

    void shutdown() override
    {
        if (runner.joinable())
            runner.join();

        // Newest first, as they would have gone had they been deleted when released.
        while (! keptObjects.empty())
            keptObjects.pop_back();

        home.reset();
    }

    void systemRequestedQuit() override    {}

    /** Keeps an object alive until the message loop has stopped, then deletes it on the
        message thread. Call on the message thread.

        JUCE's VST3 hosting calls every descriptor that was ready in one turn of its run
        loop, even after an earlier call in that turn has deleted the last plug-in and,
        with it, the run loop's own table: the next call then reads freed memory. A
        hosted plug-in therefore goes only once nothing is dispatched any more.
    */
    template <typename Object>
    static void keepUntilShutdown (std::unique_ptr<Object> object)
    {
        if (auto* app = dynamic_cast<GuiTestApplication*> (juce::JUCEApplicationBase::getInstance()))
            app->keptObjects.push_back (std::shared_ptr<Object> (std::move (object)));
    }

private:
    std::vector<std::string> arguments;
    std::unique_ptr<TemporaryHome> home;
    std::thread runner;
    std::vector<std::shared_ptr<void>> keptObjects;
};
