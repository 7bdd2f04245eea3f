#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Loads the built Quivera.vst3 through JUCE's own VST3 hosting, as a DAW does.

    Everything here must run on the message thread.
*/
namespace PluginHost
{
    /** The bundle under test: $QUIVERA_VST3_BUNDLE, else the one this build made. */
    juce::File getBundleUnderTest();

    /** The classes that the bundle's factory offers. */
    juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle);

    /** A new instance of the bundle's plug-in; throws std::runtime_error with the host's reason. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& bundle,
                                                               double sampleRate,
                                                               int blockSize);
}
