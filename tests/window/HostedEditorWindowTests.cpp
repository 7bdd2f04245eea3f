#include "GuiTestApplication.h"
#include "MessageThread.h"
#include "Screenshots.h"

#include "host/PluginHost.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
    class HostWindow  : public juce::DocumentWindow
    {
    public:
        HostWindow()
            : DocumentWindow ("Quivera (hosted)", juce::Colours::darkgrey, 0, false)
        {
            setUsingNativeTitleBar (true);
        }

        void closeButtonPressed() override {}
    };
}

/** The built bundle, loaded through JUCE's VST3 hosting as a DAW loads it, with its
    editor in a real window. Nothing reaches inside the plug-in: what the user would
    see is judged from screenshots.
*/
class HostedEditorWindow  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageThread::run ([this] { plugin = PluginHost::createInstance (PluginHost::getBundleUnderTest(), 48000.0, 512); });
    }

    void TearDown() override
    {
        closeWindow();
        MessageThread::run ([this] { GuiTestApplication::keepUntilShutdown (std::move (plugin)); });
    }

    juce::AudioProcessorEditor* openWindow()
    {
        return MessageThread::run ([this]
        {
            auto* editor = plugin->createEditorIfNeeded();

            window = std::make_unique<HostWindow>();
            window->setContentOwned (editor, true);
            window->setTopLeftPosition (80, 80);

            // On the desktop only now that it has a size and place (see EditorWindowFixture.h).
            window->addToDesktop();
            window->setVisible (true);
            return editor;
        });
    }

    void closeWindow()
    {
        MessageThread::run ([this] { window.reset(); });
    }

    Screenshots::Analysis waitForPictureOf (juce::AudioProcessorEditor* editor, const juce::String& name)
    {
        return Screenshots::waitForSettledPicture ([editor] { return editor->getScreenBounds(); }, name);
    }

    juce::String savedState()
    {
        return MessageThread::run ([this]
        {
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            return state.toBase64Encoding();
        });
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostWindow> window;
};

TEST_F (HostedEditorWindow, ShowsThePageAndShowsItAgainAfterReopening)
{
    // Hosts talk to a plug-in on their message thread only, and so does this test.
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (MessageThread::run ([this] { return plugin->hasEditor(); }));

    MessageThread::run ([this] { plugin->getParameters()[0]->setValueNotifyingHost (0.3f); });
    const auto stateBefore = savedState();

    auto* editor = openWindow();
    ASSERT_NE (editor, nullptr);

    // The host learns the plug-in view's size from the plug-in, after attaching it.
    juce::Rectangle<int> size;
    EXPECT_TRUE (MessageThread::waitUntil ([&]
    {
        size = MessageThread::run ([editor] { return editor->getLocalBounds(); });
        return size == juce::Rectangle<int> (0, 0, 600, 400);
    }, 10s)) << "the hosted editor is " << size.toString() << ", not 600 x 400";
    EXPECT_FALSE (MessageThread::run ([editor] { return editor->isResizable(); }));

    const auto first = waitForPictureOf (editor, "hosted-editor");
    EXPECT_TRUE (first.looksLikeAPicture()) << "the hosted editor shows no page: " << first.describe();

    closeWindow();
    EXPECT_EQ (savedState(), stateBefore) << "closing the editor must change nothing";

    auto* reopened = openWindow();
    const auto second = waitForPictureOf (reopened, "hosted-editor-reopened");
    EXPECT_TRUE (second.looksLikeAPicture()) << "the reopened editor shows no page: " << second.describe();

    closeWindow();
    EXPECT_EQ (savedState(), stateBefore);
}
