#include "EditorWindowFixture.h"
#include "FileDialogs.h"
#include "PointerInput.h"

#include "presets/FactoryPresets.h"

namespace
{
    /** What the page shows of the setting, as a user reads it off the panel. */
    struct PageView
    {
        juce::String presetName, speedText, depthText, waveformText, smoothing;
        bool panActive = false, tempoActive = false, dropdownShown = false;
        double speedAngle = 0.0, depthAngle = 0.0;

        static constexpr auto script = R"js((() => {
            const element = (id) => document.getElementById (id);
            const angle = (id) => {
                const match = /rotate\((-?[\d.e-]+)deg\)/.exec (element (id).style.transform);
                return match ? Number (match[1]) : null;
            };
            return {
                presetName: element ("presetName").textContent,
                speedText: element ("speedValue").textContent,
                depthText: element ("depthValue").textContent,
                waveformText: element ("waveformSelect").selectedOptions[0].textContent,
                smoothing: element ("smoothingSlider").value,
                panActive: element ("panButton").classList.contains ("active"),
                tempoActive: element ("tempoButton").classList.contains ("active"),
                dropdownShown: getComputedStyle (element ("presetDropdown")).display !== "none",
                speedAngle: angle ("speedIndicator"),
                depthAngle: angle ("depthIndicator"),
            };
        })())js";

        static PageView from (const juce::var& object)
        {
            PageView view;
            view.presetName    = object.getProperty ("presetName", {}).toString();
            view.speedText     = object.getProperty ("speedText", {}).toString();
            view.depthText     = object.getProperty ("depthText", {}).toString();
            view.waveformText  = object.getProperty ("waveformText", {}).toString();
            view.smoothing     = object.getProperty ("smoothing", {}).toString();
            view.panActive     = object.getProperty ("panActive", false);
            view.tempoActive   = object.getProperty ("tempoActive", false);
            view.dropdownShown = object.getProperty ("dropdownShown", false);
            view.speedAngle    = object.getProperty ("speedAngle", -1000.0);
            view.depthAngle    = object.getProperty ("depthAngle", -1000.0);
            return view;
        }

        /** Equal as far as the eye goes: the pointers' angles to a twentieth of a degree. */
        bool looksLike (const PageView& other) const
        {
            return presetName == other.presetName && speedText == other.speedText && depthText == other.depthText
                && waveformText == other.waveformText && smoothing == other.smoothing
                && panActive == other.panActive && tempoActive == other.tempoActive && dropdownShown == other.dropdownShown
                && std::abs (speedAngle - other.speedAngle) < 0.05 && std::abs (depthAngle - other.depthAngle) < 0.05;
        }

        std::string describe() const
        {
            return ("preset \"" + presetName + "\", speed \"" + speedText + "\" at " + juce::String (speedAngle, 2)
                    + " deg, depth \"" + depthText + "\" at " + juce::String (depthAngle, 2)
                    + " deg, waveform \"" + waveformText + "\", smoothing " + smoothing
                    + ", pan sync " + (panActive ? "on" : "off") + ", tempo sync " + (tempoActive ? "on" : "off")
                    + ", preset list " + (dropdownShown ? "open" : "closed")).toStdString();
        }
    };

    /** A knob pointer's angle for a normalised value: -140 degrees at the minimum, +140 at the maximum. */
    double pointerAngle (float normalised)
    {
        return -140.0 + normalised * 280.0;
    }

    /** Counts the change gestures the host is told about for one parameter. */
    class GestureCounter  : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p)    { parameter.addListener (this); }
        ~GestureCounter() override                                                    { parameter.removeListener (this); }

        std::atomic<int> begun { 0 }, ended { 0 };

    private:
        void parameterValueChanged (int, float) override {}

        void parameterGestureChanged (int, bool starting) override
        {
            ++(starting ? begun : ended);
        }

        juce::AudioProcessorParameter& parameter;
    };
}

//==============================================================================
/** The real page in the editor's browser view, in a real window on the virtual
    display, driven with the X server's pointer and checked against what the
    processor and the preset library really do.
*/
class PageInRealEditor  : public RealWindow
{
protected:
    void SetUp() override
    {
        RealWindow::SetUp();

        ASSERT_TRUE (PointerInput::moveAway()) << "xdotool could not move the pointer";

        editor = openWindow();
        page = std::make_unique<PageDriver> (*MessageThread::run ([this] { return Access (*editor).webView(); }));
        ASSERT_TRUE (page->waitForPage()) << "the page never arrived: " << page->evaluate ("location.href").describe();

        // The page script asks for the version right after starting its preset bar, whose
        // buttons are wired before any native answer can arrive: once the label is there,
        // the whole page is live.
        ASSERT_TRUE (page->waitFor ("document.getElementById ('versionLabel').textContent === 'v1.4.7'"))
            << "the version label reads " << page->evaluate ("document.getElementById ('versionLabel').textContent").describe();

        // Page pixels are screen pixels here, so an element's place in the page plus the
        // editor's place on the screen is where the pointer has to go. (WebKit's window
        // starts at a size of its own and takes the editor's once it is embedded.)
        ASSERT_TRUE (page->waitFor ("window.innerWidth === 600 && window.innerHeight === 400 && window.devicePixelRatio === 1"))
            << "the page's view is " << page->evaluate ("[window.innerWidth, window.innerHeight, window.devicePixelRatio]").describe()
            << ", not 600 x 400 at one screen pixel per page pixel";
    }

    //==============================================================================
    PageView readPage()
    {
        return PageView::from (page->evaluate (PageView::script).value);
    }

    /** Waits until the page shows the expected setting; says what it showed last if it never did. */
    ::testing::AssertionResult waitForPageToShow (const PageView& expected, std::chrono::milliseconds timeLimit = 20s)
    {
        PageView shown;

        if (MessageThread::waitUntil ([&] { return (shown = readPage()).looksLike (expected); }, timeLimit, 100ms))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the page shows " << shown.describe() << "\n    instead of " << expected.describe();
    }

    /** The page as it shows the processor's current setting, worked out from the parameters. */
    PageView viewOfProcessorSetting()
    {
        using namespace ParameterIds;

        return MessageThread::run ([this]
        {
            const auto value = [this] (const char* id) { return parameter (id).getValue(); };
            const auto tempoSync = value (TEMPO_SYNC_PARAM) > 0.5f;

            PageView view;
            view.presetName   = processor->presetManager.currentPresetName;
            // With tempo sync the page names a note division instead; callers that switch it on say which.
            view.speedText    = tempoSync ? juce::String ("(a division)")
                                          : juce::String (parameter (SPEED_PARAM).convertFrom0to1 (value (SPEED_PARAM)), 1) + " Hz";
            view.depthText    = juce::String (parameter (DEPTH_PARAM).convertFrom0to1 (value (DEPTH_PARAM)), 1) + "%";
            view.waveformText = parameter (WAVEFORM_PARAM).getCurrentValueAsText();
            view.smoothing    = juce::String (juce::roundToInt (parameter (SMOOTHING_PARAM).convertFrom0to1 (value (SMOOTHING_PARAM))));
            view.panActive    = value (PAN_SYNC_PARAM) > 0.5f;
            view.tempoActive  = tempoSync;
            view.speedAngle   = pointerAngle (value (SPEED_PARAM));
            view.depthAngle   = pointerAngle (value (DEPTH_PARAM));
            return view;
        });
    }

    //==============================================================================
    /** Where the centre of the first element that matches the selector lies on the screen. */
    std::optional<juce::Point<int>> screenCentreOf (const juce::String& selector)
    {
        const auto box = page->evaluate ("(() => { const r = document.querySelector (" + selector.quoted()
                                         + ").getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");

        if (! box.succeeded() || ! box.value.isArray())
            return std::nullopt;

        const auto origin = MessageThread::run ([this] { return editor->getScreenPosition(); });
        return origin + juce::Point<int> (juce::roundToInt ((double) box.value[0]), juce::roundToInt ((double) box.value[1]));
    }

    /** Puts the pointer over an element and waits until the page feels it there, which
        also proves that nothing else lies on top of it.
    */
    ::testing::AssertionResult hover (const juce::String& selector)
    {
        const auto centre = screenCentreOf (selector);

        if (! centre.has_value())
            return ::testing::AssertionFailure() << "the page has no element " << selector;

        if (! PointerInput::moveTo (*centre))
            return ::testing::AssertionFailure() << "xdotool could not move the pointer to " << centre->toString();

        if (! page->waitFor ("document.querySelector (" + selector.quoted() + ").matches (':hover')", 10s))
            return ::testing::AssertionFailure() << "the pointer at " << centre->toString() << " is not over " << selector
                                                 << " in the page";

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult click (const juce::String& selector)
    {
        if (auto hovering = hover (selector); ! hovering)
            return hovering;

        if (! PointerInput::clickLeftButton())
            return ::testing::AssertionFailure() << "xdotool could not click";

        return ::testing::AssertionSuccess();
    }

    /** Records the page's own console.log lines from now on, in window.__quiveraLog. */
    void recordConsole()
    {
        const auto installed = page->evaluate ("(() => {\n"
                                               "  window.__quiveraLog = [];\n"
                                               "  const log = console.log.bind (console);\n"
                                               "  console.log = (...items) => { window.__quiveraLog.push (items.join (' ')); log (...items); };\n"
                                               "  return true;\n"
                                               "})()");
        ASSERT_TRUE (installed.succeeded()) << installed.describe();
    }

    bool waitForConsoleLine (const juce::String& line)
    {
        return page->waitFor ("window.__quiveraLog.includes (" + line.quoted() + ")");
    }

    juce::String currentPresetName()
    {
        return MessageThread::run ([this] { return processor->presetManager.currentPresetName; });
    }

    Screenshots::Analysis screenshot (const juce::String& name)
    {
        PointerInput::moveAway();
        return waitForPictureOf (editor, name);
    }

    Editor* editor = nullptr;
    std::unique_ptr<PageDriver> page;
};

//==============================================================================
TEST_F (PageInRealEditor, ShowsTheVersionAndTheDefaultSettingLaidOutAsDesigned)
{
    const auto version = page->evaluate ("[document.getElementById ('versionLabel').textContent,"
                                         " getComputedStyle (document.querySelector ('.footer-brand')).textTransform]");
    EXPECT_EQ (juce::JSON::toString (version.value, true), R"(["v1.4.7", "uppercase"])") << version.describe();

    auto expected = viewOfProcessorSetting();
    EXPECT_EQ (expected.presetName, "Default");
    EXPECT_TRUE (waitForPageToShow (expected));
    EXPECT_EQ (readPage().speedText, "4.5 Hz");
    EXPECT_EQ (readPage().depthText, "75.0%");

    // WebKitGTK is another engine than the browser the page is developed in: the panel's
    // geometry and the styles an older engine would drop (the knobs' conic gradients, the
    // preview's aspect ratio) are checked in this view too. Each entry: selector, then
    // x, y, width and height relative to the panel, -1 where the layout does not fix it.
    struct Box { const char* selector; int x, y, width, height; };

    const Box boxes[] =
    {
        { ".plugin-container",      0,   0, 600, 400 },
        { ".content",               3,   3, 594, 394 },
        { ".left-panel",           23,  -1, 180,  -1 },
        { ".right-panel",         233,  -1, 200,  -1 },
        { "#panButton",            -1,  -1,  70,  -1 },
        { "#tempoButton",          -1,  -1,  70,  -1 },
        { "#speedKnob",            -1,  -1,  60,  60 },
        { "#depthKnob",            -1,  -1,  60,  60 },
        { "#waveformCanvas",      233,  -1, 200, 200 },
        { ".botanical-overlay",    -1,  -1,  -1, 281 },     // 71.25 % of the 394 pixels inside the border
    };

    for (const auto& box : boxes)
    {
        const auto rect = page->evaluate (juce::String ("(() => { const r = document.querySelector ('") + box.selector
                                          + "').getBoundingClientRect(); return [r.x, r.y, r.width, r.height].map (Math.round); })()");
        ASSERT_TRUE (rect.succeeded() && rect.value.size() == 4) << box.selector << ": " << rect.describe();

        const int expectedValues[] = { box.x, box.y, box.width, box.height };
        const char* names[] = { "x", "y", "width", "height" };

        for (int i = 0; i < 4; ++i)
        {
            if (expectedValues[i] >= 0)
            {
                EXPECT_EQ ((int) rect.value[i], expectedValues[i]) << box.selector << " " << names[i] << " in " << rect.describe();
            }
        }
    }

    const auto look = page->evaluate (R"js((() => {
        const style = (selector, pseudo) => getComputedStyle (document.querySelector (selector), pseudo);
        const root = document.scrollingElement;
        const panel = document.querySelector (".plugin-container").getBoundingClientRect();
        const inside = (selector) => { const r = document.querySelector (selector).getBoundingClientRect();
                                       return r.width > 0 && r.left >= panel.left && r.right <= panel.right && r.top >= panel.top && r.bottom <= panel.bottom; };
        return JSON.stringify ({
            scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
            knobLayers: (style ("#speedKnob").backgroundImage.match (/(conic|radial)-gradient/g) || []).join (" "),
            knobTexture: (style ("#speedKnob", "::before").backgroundImage.match (/repeating-(conic|radial)-gradient/g) || []).join (" "),
            canvasPixels: [document.getElementById ("waveformCanvas").width, document.getElementById ("waveformCanvas").height],
            pictures: [...document.images].map ((image) => [image.naturalWidth, image.naturalHeight]),
            visible: ["#smoothingSlider", "#versionLabel", "#savePreset", "#depthValue"].filter (inside).length,
            title: style (".title").textTransform,
        });
    })())js");

    ASSERT_TRUE (look.succeeded()) << look.describe();
    EXPECT_EQ (look.value.toString(),
               R"({"scrolls":false,"knobLayers":"radial-gradient conic-gradient radial-gradient",)"
               R"("knobTexture":"repeating-conic-gradient repeating-radial-gradient","canvasPixels":[400,400],)"
               R"("pictures":[[800,600],[1082,1600]],"visible":4,"title":"uppercase"})");

    const auto analysis = screenshot ("page-default");
    EXPECT_TRUE (analysis.looksLikeAPicture()) << analysis.describe();
}

TEST_F (PageInRealEditor, DraggingTheSpeedKnobWithThePointerMovesTheSpeedParameter)
{
    auto& speed = parameter (ParameterIds::SPEED_PARAM);
    GestureCounter gestures (speed);

    // From the minimum, set by the host.
    speed.setValueNotifyingHost (0.0f);
    auto expected = viewOfProcessorSetting();
    ASSERT_EQ (expected.speedText, "0.1 Hz");
    ASSERT_TRUE (waitForPageToShow (expected));

    ASSERT_TRUE (hover ("#speedKnob"));
    ASSERT_TRUE (PointerInput::pressLeftButton());
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return gestures.begun == 1; }, 10s)) << "pressing the knob must begin a gesture for the host";

    const auto dragUp = [] (int pixels)
    {
        // In small steps, as a hand moves: the page adds up the travel between events.
        for (int travelled = 0; travelled < pixels; travelled += 10)
            if (! PointerInput::moveBy ({ 0, -10 }))
                return false;

        return true;
    };

    // 200 pixels cover the whole range: half of them reach about the middle ...
    ASSERT_TRUE (dragUp (100));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return std::abs (speed.getValue() - 0.5f) < 0.03f; }, 10s))
        << "100 pixels up from the minimum give " << speed.getValue() << ", not about 0.5";

    // ... the other half the maximum, and beyond it the knob stays there.
    ASSERT_TRUE (dragUp (100));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return juce::exactlyEqual (speed.getValue(), 1.0f); }, 10s))
        << "200 pixels up from the minimum give " << speed.getValue() << ", not the maximum";

    ASSERT_TRUE (dragUp (40));
    ASSERT_TRUE (PointerInput::releaseLeftButton());

    // The release arrives after every move before it, so the drag is complete once the gesture ends.
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return gestures.ended == 1; }, 10s)) << "releasing must end the gesture";
    EXPECT_EQ (gestures.begun.load(), 1);
    EXPECT_EQ (speed.getValue(), 1.0f);
    EXPECT_EQ (processor->apvts.getRawParameterValue (ParameterIds::SPEED_PARAM)->load(), 20.0f) << "the engine reads 20 Hz";

    expected = viewOfProcessorSetting();
    EXPECT_EQ (expected.speedText, "20.0 Hz");
    EXPECT_TRUE (waitForPageToShow (expected));

    // Downward travel lowers it again.
    ASSERT_TRUE (hover ("#speedKnob"));
    ASSERT_TRUE (PointerInput::pressLeftButton());
    ASSERT_TRUE (PointerInput::moveBy ({ 0, 30 }) && PointerInput::moveBy ({ 0, 30 }));
    ASSERT_TRUE (PointerInput::releaseLeftButton());

    EXPECT_TRUE (MessageThread::waitUntil ([&] { return gestures.ended == 2; }, 10s)) << "the second drag's gesture never ended";
    EXPECT_NEAR (speed.getValue(), 0.7f, 0.02f) << "60 pixels down from the maximum";
    EXPECT_TRUE (waitForPageToShow (viewOfProcessorSetting()));
}

TEST_F (PageInRealEditor, HostChangesShowOnTheKnobsTogglesMenuAndSlider)
{
    using namespace ParameterIds;

    struct Change
    {
        const char* description;
        bool onMessageThread;
        float speedHz, depthPercent;
        int waveformIndex;
        float smoothingPercent;
        bool panSync, tempoSync;
        const char* speedText;
        const char* waveformText;
    };

    const Change changes[] =
    {
        { "automation from another thread",     false,  8.0f,  40.0f, 4, 65.0f, true,  false, "8.0 Hz", "Square" },
        { "tempo sync on the message thread",   true,   8.0f, 100.0f, 5,  0.0f, false, true,  "1/16",   "Pulse" },
        { "everything at its minimum",          false,  0.1f,   0.0f, 0,  0.0f, false, false, "0.1 Hz", "Sine" },
        { "everything at its maximum",          false, 20.0f, 100.0f, 5, 100.0f, true, false, "20.0 Hz", "Pulse" },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.description);

        const auto apply = [this, &change]
        {
            const auto set = [this] (const char* id, float plainValue)
            {
                auto& p = parameter (id);
                p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
            };

            set (SPEED_PARAM, change.speedHz);
            set (DEPTH_PARAM, change.depthPercent);
            set (WAVEFORM_PARAM, (float) change.waveformIndex);
            set (SMOOTHING_PARAM, change.smoothingPercent);
            set (PAN_SYNC_PARAM, change.panSync ? 1.0f : 0.0f);
            set (TEMPO_SYNC_PARAM, change.tempoSync ? 1.0f : 0.0f);
        };

        if (change.onMessageThread)
            MessageThread::run (apply);
        else
            apply();

        auto expected = viewOfProcessorSetting();
        expected.speedText = change.speedText;
        EXPECT_EQ (expected.waveformText, change.waveformText);
        EXPECT_TRUE (waitForPageToShow (expected));
    }
}

TEST_F (PageInRealEditor, TheNextPresetButtonOnDefaultLoadsFastChopAndPreviousGoesBack)
{
    ASSERT_EQ (currentPresetName(), "Default");
    const auto defaultView = viewOfProcessorSetting();
    ASSERT_TRUE (waitForPageToShow (defaultView));

    const auto fastChop = []
    {
        for (auto& preset : FactoryPresets::create())
            if (preset.name == "Fast Chop")
                return preset;

        ADD_FAILURE() << "no factory preset Fast Chop";
        return FactoryPreset {};
    }();

    ASSERT_TRUE (click ("#nextPreset"));

    // Each parameter holds Fast Chop's value as its parameter keeps it, on its grid.
    const auto holdsFastChop = [this, &fastChop]
    {
        for (const auto& [id, value] : fastChop.parameterValues)
        {
            auto& p = parameter (id.toRawUTF8());

            if (std::abs (p.getValue() - p.convertTo0to1 (p.convertFrom0to1 (value))) > 1.0e-6f)
                return false;
        }

        return ! fastChop.parameterValues.empty();
    };

    EXPECT_TRUE (MessageThread::waitUntil ([&] { return holdsFastChop() && currentPresetName() == "Fast Chop"; }, 20s))
        << "after a click on the next button the current preset is " << currentPresetName()
        << ", speed " << parameter (ParameterIds::SPEED_PARAM).getValue()
        << ", waveform " << parameter (ParameterIds::WAVEFORM_PARAM).getValue();

    auto expected = viewOfProcessorSetting();
    EXPECT_EQ (expected.presetName, "Fast Chop");
    EXPECT_EQ (expected.speedText, "15.0 Hz");
    EXPECT_EQ (expected.waveformText, "Square");
    EXPECT_TRUE (waitForPageToShow (expected));

    // Stepping starts from the preset just loaded.
    ASSERT_TRUE (click ("#prevPreset"));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return currentPresetName() == "Default"; }, 20s)) << currentPresetName();
    EXPECT_TRUE (waitForPageToShow (defaultView));
}

TEST_F (PageInRealEditor, SavedPresetsAreListedInOrderAmongTheFactoryPresets)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog program (zenity or kdialog) is installed; this test drives the framework's own dialog";

    const auto userFolder = MessageThread::run ([this] { return processor->presetManager.getPresetDirectory().getChildFile ("User"); });

    // One preset through the native function "savePreset" called from the page ...
    parameter (ParameterIds::DEPTH_PARAM).setValueNotifyingHost (0.5f);
    const auto saved = page->evaluateAsync ("return await " + PageDriver::callNative ("savePreset", "'Page Saved'"));
    EXPECT_TRUE (saved.value == juce::var (true)) << saved.describe();
    EXPECT_TRUE (userFolder.getChildFile ("Page Saved.json").existsAsFile());

    // ... and one as a user saves it: pan sync switched on with the pointer, then the Save
    // button, whose dialog the framework shows, and a typed name.
    ASSERT_TRUE (click ("#panButton"));
    EXPECT_TRUE (MessageThread::waitUntil ([this] { return juce::exactlyEqual (parameter (ParameterIds::PAN_SYNC_PARAM).getValue(), 1.0f); }, 10s))
        << "clicking Pan Sync did not switch pan sync on";

    recordConsole();
    ASSERT_TRUE (click ("#savePreset"));
    ASSERT_TRUE (MessageThread::waitUntil ([] { return MessageThread::run ([] { return FileDialogs::openDialogs().size(); }) == 1; }, 10s))
        << "the Save button opened no dialog";
    ASSERT_TRUE (MessageThread::run ([] { return FileDialogs::chooseFile (*FileDialogs::openDialogs().front(), "My Wobble"); }));

    // The page reports the change once it has read the list again. It keeps the list it
    // last read, and only a save, load or deletion through its own preset bar reads it
    // again: this read also brings in the preset saved above by the bare native call.
    EXPECT_TRUE (waitForConsoleLine ("Preset loaded: My Wobble"))
        << "the page logged: " << page->evaluate ("window.__quiveraLog").describe();
    EXPECT_EQ (currentPresetName(), "My Wobble");
    EXPECT_TRUE (userFolder.getChildFile ("My Wobble.json").existsAsFile());
    EXPECT_EQ (readPage().presetName, "My Wobble");

    // The list as the page shows it: each header followed by its rows, with the look of each row.
    const auto listScript = R"js((() => {
        const list = document.getElementById ("presetDropdown");
        if (getComputedStyle (list).display === "none")
            return null;
        return [...list.children].map ((row) => row.classList.contains ("preset-dropdown-header")
            ? "# " + row.textContent
            : row.textContent + " (" + getComputedStyle (row).fontStyle + (row.classList.contains ("active") ? ", current" : "") + ")");
    })())js";

    // One section: the saved presets stand among the factory ones, in the library's order,
    // which ignores case, and look like them.
    juce::StringArray names { "My Wobble", "Page Saved" };

    for (auto& preset : FactoryPresets::create())
        names.add (preset.name);

    names.sort (true);
    EXPECT_EQ (MessageThread::run ([this] { return processor->presetManager.getPresetList(); }).joinIntoString (", "),
               names.joinIntoString (", ")) << "the library's own order";

    juce::StringArray expectedList { "# Factory" };

    for (auto& name : names)
        expectedList.add (name + (name == "My Wobble" ? " (italic, current)" : " (italic)"));

    ASSERT_TRUE (click ("#presetName"));

    PageDriver::Result shown;
    EXPECT_TRUE (MessageThread::waitUntil ([&]
    {
        shown = page->evaluate (listScript);
        return shown.succeeded() && juce::JSON::toString (shown.value, true) == juce::JSON::toString (juce::var (expectedList), true);
    }, 20s)) << "the open list shows " << shown.describe() << "\n    instead of " << juce::JSON::toString (juce::var (expectedList), true);

    const auto topOfList = screenshot ("page-preset-dropdown");
    EXPECT_TRUE (topOfList.looksLikeAPicture()) << topOfList.describe();

    // The list is taller than its 200 pixels: the wheel scrolls it to its end.
    ASSERT_TRUE (hover ("#presetDropdown"));
    ASSERT_TRUE (PointerInput::scrollDown (10));

    const auto lastRowInView = R"js((() => {
        const list = document.getElementById ("presetDropdown").getBoundingClientRect();
        const rows = document.querySelectorAll ("#presetDropdown .preset-dropdown-item");
        const last = rows[rows.length - 1].getBoundingClientRect();
        return last.top >= list.top && last.bottom <= list.bottom;
    })())js";
    EXPECT_TRUE (page->waitFor (lastRowInView, 10s)) << "the wheel did not scroll the list to its end";

    const auto endOfList = screenshot ("page-preset-dropdown-end");
    EXPECT_TRUE (endOfList.looksLikeAPicture()) << endOfList.describe();

    // A row lies over the controls beneath the list and takes the click: the preset saved
    // by the bare native call loads from its place among the factory ones.
    const auto pageSavedRow = "#presetDropdown > :nth-child(" + juce::String (expectedList.indexOf ("Page Saved (italic)") + 1) + ")";
    const auto rowName = page->evaluate ("document.querySelector ('" + pageSavedRow + "').textContent");
    ASSERT_EQ (rowName.value.toString(), "Page Saved") << rowName.describe();

    ASSERT_TRUE (click (pageSavedRow));
    EXPECT_TRUE (MessageThread::waitUntil ([&] { return currentPresetName() == "Page Saved"; }, 20s))
        << "clicking the row of Page Saved left the current preset at " << currentPresetName();
    EXPECT_FALSE (parameter (ParameterIds::PAN_SYNC_PARAM).getValue() > 0.5f) << "Page Saved was saved with pan sync off";
    EXPECT_TRUE (waitForPageToShow (viewOfProcessorSetting())) << "the list must close and the page show the loaded preset";
}
