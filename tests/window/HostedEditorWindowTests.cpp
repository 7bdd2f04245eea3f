#include "GuiTestApplication.h"
#include "MessageThread.h"
#include "Screenshots.h"

#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

    /** The WebKitGTK sets that JUCE chooses from on Linux, in its order: it loads the
        first set of which all three libraries open, by these unversioned names.
    */
    struct WebKitGtkSet
    {
        const char* version;
        std::vector<std::string> libraries;
    };

    const WebKitGtkSet webKitGtkSets[] = {
        { "4.1", { "libwebkit2gtk-4.1.so", "libjavascriptcoregtk-4.1.so", "libsoup-3.0.so" } },
        { "4.0", { "libwebkit2gtk-4.0.so", "libjavascriptcoregtk-4.0.so", "libsoup-2.4.so" } },
    };

    /** The file names of the shared libraries mapped into this process, as the kernel lists them. */
    std::set<std::string> librariesInThisProcess()
    {
        std::set<std::string> names;
        std::ifstream maps ("/proc/self/maps");

        for (std::string line; std::getline (maps, line);)
        {
            const auto slash = line.rfind ('/');

            if (slash != std::string::npos)
                names.insert (line.substr (slash + 1));
        }

        return names;
    }

    /** Whether the library is in the process under any version suffix ("libsoup-2.4.so.1.11.2"). */
    bool isInProcess (const std::set<std::string>& loaded, const std::string& unversionedName)
    {
        for (const auto& name : loaded)
            if (name.compare (0, unversionedName.size(), unversionedName) == 0)
                return true;

        return false;
    }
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

TEST_F (HostedEditorWindow, BringsOnlyTheWebKitGtkSetInUseIntoTheHost)
{
    // libsoup 2 and libsoup 3 are not meant to share a process: opening the editor must
    // bring in no library of the set that JUCE passed over. The test's environment makes
    // libsoup 2 loadable by its unversioned name (a link on LD_LIBRARY_PATH, see
    // CMakeLists.txt), as on a machine with both sets installed, so that loading it by
    // mistake would succeed here.
    ASSERT_NE (plugin, nullptr);

    auto* editor = openWindow();
    ASSERT_NE (editor, nullptr);

    const auto picture = waitForPictureOf (editor, "hosted-editor-libraries");
    ASSERT_TRUE (picture.looksLikeAPicture()) << "the hosted editor shows no page: " << picture.describe();

    const auto loaded = librariesInThisProcess();
    const auto* inUse = std::find_if (std::begin (webKitGtkSets), std::end (webKitGtkSets),
                                      [&] (const auto& set) { return isInProcess (loaded, set.libraries.front()); });

    ASSERT_NE (inUse, std::end (webKitGtkSets)) << "the page shows, yet no WebKitGTK is in the process";

    for (const auto& set : webKitGtkSets)
        for (const auto& library : set.libraries)
        {
            if (&set == inUse)
                EXPECT_TRUE (isInProcess (loaded, library)) << library << " of the set in use (" << set.version << ") is missing";
            else
                EXPECT_FALSE (isInProcess (loaded, library)) << library << " of the unused set " << set.version
                                                             << " was brought in beside the set in use (" << inUse->version << ")";
        }

    closeWindow();
}
