/*
 * Finds the VST3 bundle to test and loads it through JUCE's VST3 hosting: the environment variable
 * wins, else the path the build defines, else an empty File. describe asks the bundle's factory
 * for its classes, and createInstance builds the first of them, turning each failure into a
 * std::runtime_error carrying the host's reason.
 */
#include "host/PluginHost.h"

#include <stdexcept>

namespace PluginHost
{
    juce::File getBundleUnderTest()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUIVERA_VST3_BUNDLE", {});

        if (fromEnvironment.isNotEmpty())
            return juce::File (fromEnvironment);

       #ifdef QUIVERA_BUILT_VST3_BUNDLE
        return juce::File (QUIVERA_BUILT_VST3_BUNDLE);
       #else
        return {};
       #endif
    }

    juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        return types;
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& bundle,
                                                               double sampleRate,
                                                               int blockSize)
    {
        auto types = describe (bundle);

        if (types.isEmpty())
            throw std::runtime_error ("no plug-in class found in " + bundle.getFullPathName().toStdString());

        juce::VST3PluginFormat format;
        juce::String error;
        // Only the first class the factory offers is instantiated.
        auto instance = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);

        if (instance == nullptr)
            throw std::runtime_error ("cannot create the plug-in: " + error.toStdString());

        return instance;
    }
}
