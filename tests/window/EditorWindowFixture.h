#pragma once

#include "MessageThread.h"
#include "PageDriver.h"
#include "ResourceRequests.h"
#include "Screenshots.h"

#include "common/EditorTestAccess.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace EditorWindowTesting
{
    using Editor = BrenvikTremoloAudioProcessorEditor;
    using Access = BrenvikTremoloAudioProcessorEditorTestAccess;

    /** A plain top-level window, as a host gives a plug-in editor. */
    class HostWindow  : public juce::DocumentWindow
    {
    public:
        HostWindow()
            : DocumentWindow ("Quivera", juce::Colours::darkgrey, 0, false)
        {
            setUsingNativeTitleBar (true);
        }

        /** Puts the editor into the window and the window, still hidden, on the desktop.

            The window goes onto the desktop only once it has its size and place: made
            there at once, it would start at the framework's smallest window size, and a
            late notice of that size from the window manager could shrink it, and the
            editor with it, after it had been given the editor's size.
        */
        void placeOnDesktop (juce::Component& editor, juce::Point<int> topLeft)
        {
            setContentNonOwned (&editor, true);
            setTopLeftPosition (topLeft);
            addToDesktop();
        }

        void closeButtonPressed() override {}
    };


    /** The page and every file it refers to, as the browser view asks the editor for them. */
    inline const juce::StringArray pagePaths
    {
        "/",
        "/js/juce/check_native_interop.js",
        "/js/juce/index.js",
        "/modules/preset-manager.js",
        "/img/paper.jpg",
        "/img/carrot.png",
    };

    /** Waits until the browser view has asked for the page and all its files. */
    inline bool waitForPageRequests (std::chrono::milliseconds timeLimit = std::chrono::milliseconds (20000))
    {
        return MessageThread::waitUntil ([]
        {
            const auto requested = ResourceRequests::get();

            for (const auto& path : pagePaths)
                if (! requested.contains (path))
                    return false;

            return true;
        }, timeLimit);
    }
}

/** The editor in a real top-level window on the virtual display, with WebKit showing the page. */
using namespace EditorWindowTesting;

class RealWindow  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageThread::run ([this] { processor = std::make_unique<BrenvikTremoloAudioProcessor>(); });
    }

    void TearDown() override
    {
        closeWindow();
        MessageThread::run ([this] { processor.reset(); });
    }

    /** Makes the editor as a host does and puts it into a window; shows it if asked. */
    Editor* openWindow (bool show = true)
    {
        return MessageThread::run ([this, show]
        {
            auto* editor = dynamic_cast<Editor*> (processor->createEditorIfNeeded());
            openEditor.reset (editor);

            window = std::make_unique<HostWindow>();
            window->placeOnDesktop (*editor, { 60, 60 });

            if (show)
                window->setVisible (true);

            return editor;
        });
    }

    /** Closes the window and deletes the editor, as a host does when the user closes it. */
    void closeWindow()
    {
        MessageThread::run ([this]
        {
            window.reset();
            secondWindow.reset();
            openEditor.reset();
        });
    }

    PageDriver driverFor (Editor* editor)
    {
        return PageDriver (*MessageThread::run ([editor] { return Access (*editor).webView(); }));
    }

    /** Waits until a screenshot of the editor shows the page, fully drawn. */
    Screenshots::Analysis waitForPictureOf (Editor* editor, const juce::String& name)
    {
        return Screenshots::waitForSettledPicture ([editor] { return editor->getScreenBounds(); }, name);
    }

    juce::RangedAudioParameter& parameter (const char* id)     { return *processor->apvts.getParameter (id); }

    std::unique_ptr<BrenvikTremoloAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> openEditor;
    std::unique_ptr<HostWindow> window, secondWindow;
};

