/*
 * Tests the editor in a real window. Each case opens it through the RealWindow fixture and drives
 * its page from the test thread with a PageDriver. Component and processor state is read through
 * MessageThread::run, which executes on the message thread and waits for the result.
 * ResourceRequests collects the paths the page asks for, and a case clears it before opening the
 * window it measures. Every wait is a time-limited poll, and screenshots judge what is really on
 * screen.
 */
#include "EditorWindowFixture.h"

//==============================================================================
TEST_F (RealWindow, ShowsThePageWithEveryFileItRefersTo)
{
    // Cleared before the window opens, so only this editor's requests are counted.
    ResourceRequests::clear();

    auto* editor = openWindow();
    auto page = driverFor (editor);

    // An assertion, because every later step evaluates script in this page; on failure the message
    // shows where the view actually is.
    ASSERT_TRUE (page.waitForPage()) << "the page never arrived: " << page.evaluate ("location.href").describe();
    EXPECT_TRUE (waitForPageRequests()) << "requested: " << ResourceRequests::get().joinIntoString (", ");
    // The root document must be fetched before any of the files it refers to.
    EXPECT_EQ (ResourceRequests::get()[0].toStdString(), "/") << "the page itself comes first";

    // The page asks for nothing that the module does not carry.
    for (const auto& path : ResourceRequests::get())
        EXPECT_TRUE (pagePaths.contains (path)) << "the page asked for " << path << ", which is not served";

    // A broken image also reports complete but with a natural width of 0, so both conditions
    // together mean decoded.
    const auto images = page.evaluate ("Array.from (document.images).map (image => image.complete && image.naturalWidth > 0)");
    // succeeded() is checked first, so getArray() is only used on a value the page really
    // returned.
    EXPECT_TRUE (images.succeeded() && ! images.value.getArray()->contains (false)) << images.describe();

    // The page's bridge works end to end: a native function answers through the framework's module.
    const auto version = page.evaluateAsync ("return await " + PageDriver::callNative ("getPluginVersion"));
    // evaluateAsync runs the script as an async function body, hence "return await".
    EXPECT_EQ (version.value.toString().toStdString(), "1.4.7") << version.describe();

    const auto analysis = waitForPictureOf (editor, "editor-window");
    EXPECT_TRUE (analysis.looksLikeAPicture()) << analysis.describe();
    Screenshots::capture ({ 0, 0, 1280, 1024 }, "desktop-with-editor-window");

    // Both bounds are read in one message-thread call, so they describe the same moment; the
    // view's bounds are relative to the editor, so origin 0,0 and 600 x 400 mean it fills the
    // editor.
    const auto bounds = MessageThread::run ([editor] { return std::make_pair (editor->getBounds(), Access (*editor).webView()->getBounds()); });
    EXPECT_EQ (bounds.first.getWidth(), 600);
    EXPECT_EQ (bounds.first.getHeight(), 400);
    EXPECT_EQ (bounds.second, juce::Rectangle<int> (0, 0, 600, 400));
}

TEST_F (RealWindow, RequestsThePageOnceWhenFirstShownAndNeverAgain)
{
    ResourceRequests::clear();
    // The window is created without being shown, which is the state the next checks depend on.
    auto* editor = openWindow (false);

    // idle sleeps and then does one round trip through the message loop, so anything already
    // posted has run before the list is checked.
    MessageThread::idle (500ms);
    EXPECT_TRUE (ResourceRequests::get().isEmpty()) << ResourceRequests::get().joinIntoString (", ");
    EXPECT_FALSE (MessageThread::run ([editor] { return Access (*editor).pageLoaded(); }))
        << "an editor in a window that is not showing must not request the page";

    MessageThread::run ([this] { window->setVisible (true); });
    // The load starts during setVisible itself, before the round trip returns.
    EXPECT_TRUE (MessageThread::run ([editor] { return Access (*editor).pageLoaded(); }));

    auto page = driverFor (editor);
    ASSERT_TRUE (page.waitForPage());

    // A page that was navigated again would lose this.
    ASSERT_TRUE (page.evaluate ("window.quiveraMarker = 'still here'; true").succeeded());

    // A hide and show cycle must not navigate again; the marker and request count below prove it.
    MessageThread::run ([this] { window->setVisible (false); });
    MessageThread::idle (300ms);
    MessageThread::run ([this] { window->setVisible (true); });

    // Moving the editor into another window changes its parents again.
    MessageThread::run ([this, editor]
    {
        // The editor leaves the first window before secondWindow takes it. The old window is
        // destroyed only after the new one is visible, and window then holds the new one, so later
        // calls reach the editor's current window.
        window->clearContentComponent();
        secondWindow = std::make_unique<HostWindow>();
        secondWindow->placeOnDesktop (*editor, { 400, 300 });
        secondWindow->setVisible (true);
        window.reset();
        window = std::move (secondWindow);
    });

    // A generous pause, so that a late reload would have shown up in the requests.
    MessageThread::idle (1000ms);

    const auto requested = ResourceRequests::get();
    EXPECT_EQ (std::count (requested.begin(), requested.end(), juce::String ("/")), 1)
        << "the page must be requested exactly once: " << requested.joinIntoString (", ");

    const auto marker = page.evaluate ("window.quiveraMarker");
    EXPECT_EQ (marker.value.toString().toStdString(), "still here") << marker.describe();
    // The view is still at the resource root, so nothing navigated it elsewhere.
    EXPECT_TRUE (page.evaluate ("location.href").value.toString() == juce::WebBrowserComponent::getResourceProviderRoot());

    const auto analysis = waitForPictureOf (editor, "editor-window-moved");
    EXPECT_TRUE (analysis.looksLikeAPicture()) << analysis.describe();
}

TEST_F (RealWindow, ReopeningMakesANewEditorThatLoadsThePageAgainWithTheSameState)
{
    auto* first = openWindow();
    auto firstPage = driverFor (first);
    ASSERT_TRUE (firstPage.waitForPage());
    ASSERT_TRUE (firstPage.evaluate ("window.quiveraMarker = 'first page'; true").succeeded());

    MessageThread::run ([this]
    {
        parameter (ParameterIds::SPEED_PARAM).setValueNotifyingHost (0.25f);
        parameter (ParameterIds::PAN_SYNC_PARAM).setValueNotifyingHost (1.0f);
        processor->presetManager.currentPresetName = "Kept Across Windows";
    });

    // Read back rather than reusing 0.25, since the stored value is what later comparisons must
    // match.
    const auto speed = parameter (ParameterIds::SPEED_PARAM).getValue();

    closeWindow();
    // With no active editor left, the next openWindow builds a new editor rather than reusing this
    // one.
    EXPECT_EQ (MessageThread::run ([this] { return processor->getActiveEditor(); }), nullptr);

    // Cleared after closing, so only the second editor's requests are counted.
    ResourceRequests::clear();

    auto* second = openWindow();
    auto secondPage = driverFor (second);
    ASSERT_TRUE (secondPage.waitForPage());
    EXPECT_TRUE (waitForPageRequests()) << "the reopened window did not request the page again: "
                                        << ResourceRequests::get().joinIntoString (", ");

    EXPECT_TRUE (secondPage.evaluate ("window.quiveraMarker === undefined").value == juce::var (true))
        << "the reopened window must show a freshly loaded page";

    // Parameters live in the processor, so they outlast the editor that set them.
    EXPECT_EQ (parameter (ParameterIds::SPEED_PARAM).getValue(), speed);
    EXPECT_EQ (parameter (ParameterIds::PAN_SYNC_PARAM).getValue(), 1.0f);

    const auto current = secondPage.evaluateAsync ("return await " + PageDriver::callNative ("getCurrentPreset"));
    EXPECT_EQ (current.value.toString().toStdString(), "Kept Across Windows") << current.describe();

    // The new page reads the current values through the relays.
    const auto relayed = secondPage.evaluateAsync ("const s = " + PageDriver::sliderState ("speed") + ";\n"
                                                   "const t = " + PageDriver::toggleState ("panSync") + ";\n"
                                                   "for (let i = 0; i < 100 && (Math.abs (s.getNormalisedValue() - " + juce::String (speed) + ") > 1e-4 || ! t.getValue()); ++i)\n"
                                                   "  await new Promise (r => setTimeout (r, 50));\n"
                                                   "return [s.getNormalisedValue(), t.getValue()];");
    // The script polls up to 100 times at 50 ms and returns whatever it last saw, so the checks
    // below still judge a timeout.
    ASSERT_TRUE (relayed.succeeded()) << relayed.describe();
    EXPECT_NEAR ((double) relayed.value[0], speed, 1.0e-4) << relayed.describe();
    EXPECT_TRUE ((bool) relayed.value[1]) << relayed.describe();

    const auto analysis = waitForPictureOf (second, "editor-window-reopened");
    EXPECT_TRUE (analysis.looksLikeAPicture()) << analysis.describe();
}

TEST_F (RealWindow, RelaysCarryChangesBetweenHostAndPage)
{
    auto* editor = openWindow();
    auto page = driverFor (editor);
    ASSERT_TRUE (page.waitForPage());

    // Host automation arrives on a thread that is not the message thread.
    parameter (ParameterIds::DEPTH_PARAM).setValueNotifyingHost (0.2f);
    parameter (ParameterIds::TEMPO_SYNC_PARAM).setValueNotifyingHost (1.0f);
    // Read back after setting, as the parameter may store a value on its grid rather than 0.2.
    const auto depth = parameter (ParameterIds::DEPTH_PARAM).getValue();

    const auto seen = page.evaluateAsync ("const d = " + PageDriver::sliderState ("depth") + ";\n"
                                          "const t = " + PageDriver::toggleState ("tempoSync") + ";\n"
                                          "for (let i = 0; i < 100 && (Math.abs (d.getNormalisedValue() - " + juce::String (depth) + ") > 1e-4 || ! t.getValue()); ++i)\n"
                                          "  await new Promise (r => setTimeout (r, 50));\n"
                                          "return [d.getNormalisedValue(), t.getValue()];");
    // Same polling script as in the reopening test: up to about five seconds for the relays to
    // deliver.
    ASSERT_TRUE (seen.succeeded()) << seen.describe();
    EXPECT_NEAR ((double) seen.value[0], depth, 1.0e-4) << seen.describe();
    EXPECT_TRUE ((bool) seen.value[1]) << seen.describe();

    // And the other way: the page moves the waveform and switches pan sync on.
    const auto set = page.evaluateAsync ("(" + PageDriver::sliderState ("waveform") + ").setNormalisedValue (0.6);\n"
                                         "(" + PageDriver::toggleState ("panSync") + ").setValue (true);\n"
                                         "return true;");
    ASSERT_TRUE (set.succeeded()) << set.describe();

    // Polls from the test thread for up to ten seconds: the waveform must reach 0.6 within 1e-4,
    // and pan sync counts as on above 0.5.
    EXPECT_TRUE (MessageThread::waitUntil ([this]
    {
        return std::abs (parameter (ParameterIds::WAVEFORM_PARAM).getValue() - 0.6f) < 1.0e-4f
                && parameter (ParameterIds::PAN_SYNC_PARAM).getValue() > 0.5f;
    }, 10s)) << "waveform " << parameter (ParameterIds::WAVEFORM_PARAM).getValue()
             << ", pan sync " << parameter (ParameterIds::PAN_SYNC_PARAM).getValue();
}
