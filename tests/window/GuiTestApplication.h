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

        home.reset();
    }

    void systemRequestedQuit() override    {}

private:
    std::vector<std::string> arguments;
    std::unique_ptr<TemporaryHome> home;
    std::thread runner;
};
