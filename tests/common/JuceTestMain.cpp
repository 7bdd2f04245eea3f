#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

/** Test entry point: the message manager exists for the whole run (parameter
    state and plug-in hosting need it), and HOME points at a throw-away folder
    so that nothing a test does can reach the real user's files.
*/
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return RUN_ALL_TESTS();
}
