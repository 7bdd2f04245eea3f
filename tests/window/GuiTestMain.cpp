#include "GuiTestApplication.h"

#include <chrono>
#include <thread>

static juce::JUCEApplicationBase* createGuiTestApplication()    { return new GuiTestApplication(); }

int main (int argc, char* argv[])
{
    // What START_JUCE_APPLICATION does, so the program can stay on after JUCE has
    // shut down: that is when a hosted plug-in's module is unloaded, and anything it
    // left running in the process would fail now rather than go unseen.
    juce::JUCEApplicationBase::createInstance = &createGuiTestApplication;
    const auto result = juce::JUCEApplicationBase::main (argc, (const char**) argv);

   #ifdef QUIVERA_LINGER_AFTER_SHUTDOWN_MS
    std::this_thread::sleep_for (std::chrono::milliseconds (QUIVERA_LINGER_AFTER_SHUTDOWN_MS));
   #endif

    return result;
}
