#pragma once

#include "common/LogCapture.h"
#include "common/EditorTestAccess.h"
#include "common/TemporaryHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <csignal>

/** A processor in a fresh home folder with an editor made the way a host makes one. */
class EditorFixture  : public ::testing::Test
{
protected:
    using Editor = BrenvikTremoloAudioProcessorEditor;
    using Access = BrenvikTremoloAudioProcessorEditorTestAccess;

    EditorFixture()
    {
        // The browser view runs WebKit in a helper process that loads the module it
        // came from; a test program is no loadable module, so the helper ends at once
        // and the view's command pipe has no reader. The view still writes to it when
        // a parameter changes, which would end this process with SIGPIPE.
        std::signal (SIGPIPE, SIG_IGN);

        auto* made = processor.createEditor();
        editor.reset (dynamic_cast<Editor*> (made));

        if (editor == nullptr)
        {
            delete made;
            throw std::runtime_error ("createEditor did not make a BrenvikTremoloAudioProcessorEditor");
        }

        access = std::make_unique<Access> (*editor);
    }

    juce::File presetFolder() const        { return home.getPresetFolder(); }
    juce::File userFolder() const          { return presetFolder().getChildFile ("User"); }
    juce::File factoryFolder() const       { return presetFolder().getChildFile ("Factory"); }

    /** Writes a preset file that sets only the depth, to the given normalised value. */
    static void writePresetWithDepth (const juce::File& file, double depth)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("{\"parameters\":{\"DEPTH_PARAM\":" + juce::String (depth)
                                           + "},\"version\":\"1.0.0\",\"plugin\":\"Quivera\"}"));
    }

    float normalisedDepth()
    {
        return processor.apvts.getParameter ("DEPTH_PARAM")->getValue();
    }

    std::string currentPreset() const      { return processor.presetManager.currentPresetName.toStdString(); }

    TemporaryHome home;
    BrenvikTremoloAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Access> access;
    LogCapture log;
};
