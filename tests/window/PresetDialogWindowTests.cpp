/*
 * Tests the preset save and load dialogs against the framework's own file chooser window. Each
 * test opens the editor window, waits for its page, starts a native dialog call, and waits until
 * the expected number of dialogs is on the desktop. It then operates the dialog and checks the
 * page's answer, the user preset folder and the preset manager's current name. Dialog state is
 * always read inside MessageThread::run.
 */
#include "EditorWindowFixture.h"
#include "FileDialogs.h"

using namespace FileDialogs;

namespace
{
    /** The page's answer to a dialog call, as "success"/"name" text for messages. */
    std::string describeAnswer (const PageDriver::Result& result)
    {
        return result.describe().toStdString();
    }
}

/** The two dialog functions with the framework's real file chooser on the virtual display.

    Without zenity or kdialog the framework shows its own dialog window, which the
    test finds on the desktop and operates like a user.
*/
class PresetDialogWindow  : public RealWindow
{
protected:
    void SetUp() override
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "a desktop dialog program (zenity or kdialog) is installed; these tests drive the framework's own dialog";

        // The window fixture is set up only after the skip check, so a skipped test never opens a
        // window.
        RealWindow::SetUp();
    }

    bool waitForDialogs (size_t count)
    {
        // Polls by counting dialogs on the message thread, and is true only at exactly count, so
        // one extra dialog keeps it false until the ten-second limit.
        return MessageThread::waitUntil ([count] { return MessageThread::run ([] { return openDialogs().size(); }) == count; }, 10s);
    }

    juce::File userFolder() const
    {
        // Saved user presets land in this folder, which the first test counts to prove only one
        // save happened.
        return processor->presetManager.getPresetDirectory().getChildFile ("User");
    }
};

TEST_F (PresetDialogWindow, ASecondDialogCallReplacesTheFirstWhichIsNeverAnswered)
{
    auto* editor = openWindow();
    auto page = driverFor (editor);
    ASSERT_TRUE (page.waitForPage());

    const auto firstCall = page.start ("return await " + PageDriver::callNative ("savePresetWithDialog"));
    ASSERT_TRUE (waitForDialogs (1)) << "the save dialog did not open";

    // The SafePointer turns null when the dialog component is deleted, which is how the wait below
    // sees the first dialog close.
    juce::Component::SafePointer<juce::FileChooserDialogBox> firstDialog = MessageThread::run ([] { return openDialogs().front(); });
    EXPECT_EQ (MessageThread::run ([&] { return firstDialog->getName(); }).toStdString(), "Save Preset");

    // Idles so the dialog has painted before the screenshot of the full 1280 by 1024 screen.
    MessageThread::idle (500ms);
    Screenshots::capture ({ 0, 0, 1280, 1024 }, "save-dialog");

    const auto secondCall = page.start ("return await " + PageDriver::callNative ("savePresetWithDialog"));

    ASSERT_TRUE (MessageThread::waitUntil ([&] { return MessageThread::run ([&] { return firstDialog == nullptr && openDialogs().size() == 1; }); }, 10s))
        << "the second call must close the first dialog and open its own";

    ASSERT_TRUE (MessageThread::run ([] { return chooseFile (*openDialogs().front(), "Typed Name"); }));

    const auto answer = page.finish (secondCall);
    ASSERT_TRUE (answer.succeeded()) << describeAnswer (answer);
    EXPECT_TRUE ((bool) answer.value.getProperty ("success", false)) << describeAnswer (answer);
    EXPECT_EQ (answer.value.getProperty ("name", {}).toString().toStdString(), "Typed Name") << describeAnswer (answer);

    MessageThread::idle (1000ms);
    // An empty outcome means the first call's promise never settled, even after a second of
    // idling.
    EXPECT_FALSE (page.outcome (firstCall).has_value()) << "the replaced dialog's call must stay unanswered";

    EXPECT_TRUE (userFolder().getChildFile ("Typed Name.json").existsAsFile());
    // Exactly one file proves the first dialog saved nothing.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "only the second dialog's choice is saved";
    EXPECT_EQ (processor->presetManager.currentPresetName.toStdString(), "Typed Name");
}

TEST_F (PresetDialogWindow, CancellingAnswersFalseWithAnEmptyName)
{
    auto* editor = openWindow();
    auto page = driverFor (editor);
    ASSERT_TRUE (page.waitForPage());

    const auto call = page.start ("return await " + PageDriver::callNative ("loadPresetFromFile"));
    ASSERT_TRUE (waitForDialogs (1)) << "the load dialog did not open";
    EXPECT_EQ (MessageThread::run ([] { return openDialogs().front()->getName(); }).toStdString(), "Load Preset");

    ASSERT_TRUE (MessageThread::run ([] { return cancel (*openDialogs().front()); }));

    const auto answer = page.finish (call);
    ASSERT_TRUE (answer.succeeded()) << describeAnswer (answer);
    // The default of true makes a missing success property fail the check, and the "missing"
    // default below does the same for an absent name.
    EXPECT_FALSE ((bool) answer.value.getProperty ("success", true)) << describeAnswer (answer);
    EXPECT_TRUE (answer.value.hasProperty ("name")) << describeAnswer (answer);
    EXPECT_EQ (answer.value.getProperty ("name", "missing").toString().toStdString(), "") << describeAnswer (answer);
}

TEST_F (PresetDialogWindow, ClosingTheWindowWithADialogOpenClosesItAndAnswersNothing)
{
    auto* editor = openWindow();
    ASSERT_TRUE (driverFor (editor).waitForPage());

    // Called straight through the handler the editor registers, so the answer (if any)
    // can still be seen after the page has gone with the editor.
    auto answers = std::make_shared<std::atomic<int>> (0);

    MessageThread::run ([editor, answers]
    {
        const auto options = Access (*editor).createBrowserOptions();
        // The handler gets empty arguments and a completion that only counts answers; the shared
        // counter outlives the editor and its page.
        options.getNativeFunctions().at ("loadPresetFromFile") ({}, [answers] (juce::var) { ++*answers; });
    });

    ASSERT_TRUE (waitForDialogs (1)) << "the load dialog did not open";

    closeWindow();

    // Checked straight after closeWindow, with no wait, so the dialog must already be gone when
    // the editor closes.
    EXPECT_EQ (MessageThread::run ([] { return openDialogs().size(); }), 0u) << "the dialog must close with the editor";
    MessageThread::idle (1000ms);
    EXPECT_EQ (answers->load(), 0) << "a dialog discarded with the editor must answer nothing";
    // "Default" staying current shows that no preset was loaded.
    EXPECT_EQ (processor->presetManager.currentPresetName.toStdString(), "Default");
}
