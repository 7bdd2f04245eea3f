#pragma once

#include "common/LogCapture.h"
#include "common/TemporaryHome.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>

//==============================================================================
// Readable failure messages: without these, GoogleTest prints juce::String as a list of characters.
namespace juce
{
    inline void PrintTo (const String& text, std::ostream* os)
    {
        *os << '"' << text.toStdString() << '"';
    }

    inline void PrintTo (const StringArray& lines, std::ostream* os)
    {
        *os << "{ ";

        for (int i = 0; i < lines.size(); ++i)
            *os << (i > 0 ? ", \"" : "\"") << lines[i].toStdString() << '"';

        *os << " }";
    }
}

//==============================================================================
namespace PresetTest
{
    using Processor = BrenvikTremoloAudioProcessor;

    /** The six parameter IDs in host order. */
    inline const std::array<const char*, 6> parameterIds { ParameterIds::SPEED_PARAM,
                                                            ParameterIds::DEPTH_PARAM,
                                                            ParameterIds::WAVEFORM_PARAM,
                                                            ParameterIds::SMOOTHING_PARAM,
                                                            ParameterIds::PAN_SYNC_PARAM,
                                                            ParameterIds::TEMPO_SYNC_PARAM };

    /** Plain values in host order: Hz, %, choice index, %, switch, switch. */
    using PlainValues = std::array<float, 6>;

    inline PlainValues plainValuesOf (Processor& processor)
    {
        PlainValues values {};

        for (size_t i = 0; i < parameterIds.size(); ++i)
            values[i] = processor.apvts.getRawParameterValue (parameterIds[i])->load();

        return values;
    }

    /** Normalised values in host order, as the parameters report them. */
    inline PlainValues normalisedValuesOf (Processor& processor)
    {
        PlainValues values {};

        for (size_t i = 0; i < parameterIds.size(); ++i)
            values[i] = processor.apvts.getParameter (parameterIds[i])->getValue();

        return values;
    }

    inline void setNormalised (Processor& processor, const char* parameterId, float value)
    {
        processor.apvts.getParameter (parameterId)->setValueNotifyingHost (value);
    }

    /** Sets plain values through each parameter's own range. */
    inline void setPlainValues (Processor& processor, const PlainValues& values)
    {
        for (size_t i = 0; i < parameterIds.size(); ++i)
        {
            auto* parameter = processor.apvts.getParameter (parameterIds[i]);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
        }
    }

    /** A setting far from every default and every factory preset. */
    inline const PlainValues unusualSetting { 10.0f, 50.0f, 2.0f, 20.0f, 1.0f, 1.0f };

    inline const PlainValues defaultSetting { 4.5f, 75.0f, 0.0f, 30.0f, 0.0f, 0.0f };

    inline ::testing::AssertionResult plainValuesMatch (const PlainValues& actual, const PlainValues& expected)
    {
        for (size_t i = 0; i < expected.size(); ++i)
            if (std::abs (actual[i] - expected[i]) > 1.0e-4f)
                return ::testing::AssertionFailure() << parameterIds[i] << " is " << actual[i]
                                                     << ", expected " << expected[i];

        return ::testing::AssertionSuccess();
    }

    inline std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.toString().toStdString();
    }

    inline void writeFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
    }

    /** Every file under a folder, with its bytes: a fingerprint to prove that nothing
        was created, changed or removed.
    */
    inline std::map<juce::String, std::string> snapshotOf (const juce::File& folder)
    {
        std::map<juce::String, std::string> snapshot;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*",
                                                                 juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            snapshot[file.getRelativePathFrom (folder)] = file.isDirectory() ? std::string ("<folder>")
                                                                              : bytesOf (file);
        }

        return snapshot;
    }

    /** The names of everything directly inside a folder, sorted. */
    inline juce::StringArray entryNamesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    //==============================================================================
    /** A fresh home folder with one processor in it, and every log line captured
        from before the processor was made.
    */
    class PresetLibraryTest  : public ::testing::Test
    {
    protected:
        TemporaryHome home;
        LogCapture log;
        Processor processor;
        BrenvikPresetManager& presets = processor.presetManager;

        juce::File presetFolder() const    { return home.getPresetFolder(); }
        juce::File factoryFolder() const   { return presetFolder().getChildFile ("Factory"); }
        juce::File userFolder() const      { return presetFolder().getChildFile ("User"); }

        // Built by hand rather than with getChildFile, which would read a leading "~" as a
        // home folder: these are the files a file manager makes for such names.
        juce::File userFile (const juce::String& name) const     { return childOf (userFolder(), name + ".json"); }
        juce::File factoryFile (const juce::String& name) const  { return childOf (factoryFolder(), name + ".json"); }

        static juce::File childOf (const juce::File& folder, const juce::String& fileName)
        {
            return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
        }
    };
}
