#include "editor/PluginEditor.h"

#include "editor/WebResources.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace
{
    /** Keeps the WebKitGTK that the framework loaded in the process for good. Call it
        once the browser view exists: the view loads the libraries as it is made.

        On Linux the framework loads WebKitGTK into the host's process for the browser
        view and unloads it again when the host unloads this module. WebKit's JavaScript
        engine leaves a thread of its own waiting inside its library, so unloading pulls
        the code from under that thread and the host crashes seconds later. Opening the
        libraries once more with RTLD_NODELETE makes every later unload of them a no-op.

        The framework takes the first complete set of WebKitGTK 4.1 or 4.0 (each with its
        own libsoup) and leaves the other alone. RTLD_NOLOAD opens only a library that is
        in the process already, so trying the names of both sets pins the one in use and
        never brings in the other: libsoup 2 and libsoup 3 are not meant to share a process.
    */
    void keepWebKitLoaded()
    {
       #if JUCE_LINUX || JUCE_BSD
        [[maybe_unused]] static const auto pinned = []
        {
            for (auto* library : { "libwebkit2gtk-4.1.so", "libjavascriptcoregtk-4.1.so", "libsoup-3.0.so",
                                   "libwebkit2gtk-4.0.so", "libjavascriptcoregtk-4.0.so", "libsoup-2.4.so",
                                   "libgtk-3.so", "libglib-2.0.so" })
                dlopen (library, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);    // never closed, on purpose

            return true;
        }();
       #endif
    }

    /** The preset name that a name-taking native function reads: the page's first
        argument as text, so the number 5 names the preset "5" and true names "1".
    */
    std::optional<juce::String> presetNameFrom (const juce::Array<juce::var>& arguments)
    {
        if (arguments.isEmpty())
            return std::nullopt;

        return arguments.getReference (0).toString();
    }

    juce::var makeDialogAnswer (bool success, const juce::String& name)
    {
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("success", success);
        answer->setProperty ("name", name);
        return juce::var (answer);
    }
}

//==============================================================================
BrenvikTremoloAudioProcessorEditor::BrenvikTremoloAudioProcessorEditor (BrenvikTremoloAudioProcessor& p)
    : AudioProcessorEditor (&p),
      processorRef (p)
{
    // The relays must exist before the browser options that carry them.
    speedRelay     = std::make_unique<juce::WebSliderRelay> ("speed");
    depthRelay     = std::make_unique<juce::WebSliderRelay> ("depth");
    waveformRelay  = std::make_unique<juce::WebSliderRelay> ("waveform");
    smoothingRelay = std::make_unique<juce::WebSliderRelay> ("smoothing");
    panSyncRelay   = std::make_unique<juce::WebToggleButtonRelay> ("panSync");
    tempoSyncRelay = std::make_unique<juce::WebToggleButtonRelay> ("tempoSync");

    webView = std::make_unique<juce::WebBrowserComponent> (createBrowserOptions());
    keepWebKitLoaded();

    // The attachments come after the browser view, so their first update reaches a relay
    // that already knows its browser.
    auto& apvts = processorRef.apvts;
    using namespace ParameterIds;

    speedAttachment     = std::make_unique<juce::WebSliderParameterAttachment> (*apvts.getParameter (SPEED_PARAM),     *speedRelay,     nullptr);
    depthAttachment     = std::make_unique<juce::WebSliderParameterAttachment> (*apvts.getParameter (DEPTH_PARAM),     *depthRelay,     nullptr);
    waveformAttachment  = std::make_unique<juce::WebSliderParameterAttachment> (*apvts.getParameter (WAVEFORM_PARAM),  *waveformRelay,  nullptr);
    smoothingAttachment = std::make_unique<juce::WebSliderParameterAttachment> (*apvts.getParameter (SMOOTHING_PARAM), *smoothingRelay, nullptr);
    panSyncAttachment   = std::make_unique<juce::WebToggleButtonParameterAttachment> (*apvts.getParameter (PAN_SYNC_PARAM),   *panSyncRelay,   nullptr);
    tempoSyncAttachment = std::make_unique<juce::WebToggleButtonParameterAttachment> (*apvts.getParameter (TEMPO_SYNC_PARAM), *tempoSyncRelay, nullptr);

    addAndMakeVisible (*webView);

    setSize (600, 400);
}

BrenvikTremoloAudioProcessorEditor::~BrenvikTremoloAudioProcessorEditor() = default;

//==============================================================================
juce::WebBrowserComponent::Options BrenvikTremoloAudioProcessorEditor::createBrowserOptions()
{
    using Options = juce::WebBrowserComponent::Options;
    using Arguments = juce::Array<juce::var>;

    return Options{}
        .withBackend (Options::Backend::webview2)
        // Inside a host, WebView2 may be refused its default data folder.
        .withWinWebView2Options (Options::WinWebView2{}
                                     .withUserDataFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)))
        .withNativeIntegrationEnabled()
        .withResourceProvider ([this] (const juce::String& path) { return getResource (path); })
        .withOptionsFrom (*speedRelay)
        .withOptionsFrom (*depthRelay)
        .withOptionsFrom (*waveformRelay)
        .withOptionsFrom (*smoothingRelay)
        .withOptionsFrom (*panSyncRelay)
        .withOptionsFrom (*tempoSyncRelay)
        .withNativeFunction ("savePreset", [this] (const Arguments& arguments, Completion completion)
        {
            const auto name = presetNameFrom (arguments);
            completion (name.has_value() && presets().savePreset (*name));
        })
        .withNativeFunction ("savePresetWithDialog", [this] (const Arguments&, Completion completion)
        {
            launchPresetDialog ("Save Preset",
                                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                [this] (const auto& files, const auto& done) { saveDialogCallback (files, done); },
                                std::move (completion));
        })
        .withNativeFunction ("loadPreset", [this] (const Arguments& arguments, Completion completion)
        {
            const auto name = presetNameFrom (arguments);
            completion (name.has_value() && presets().loadPreset (*name));
        })
        .withNativeFunction ("getPresetList", [this] (const Arguments&, Completion completion)
        {
            // Built as an array even when empty, so the page always receives a list.
            juce::Array<juce::var> names;

            for (const auto& name : presets().getPresetList())
                names.add (name);

            completion (juce::var (names));
        })
        .withNativeFunction ("getCurrentPreset", [this] (const Arguments&, Completion completion)
        {
            completion (presets().currentPresetName);
        })
        .withNativeFunction ("selectNextPreset", [this] (const Arguments&, Completion completion)
        {
            completion (presets().getNextPresetName());
        })
        .withNativeFunction ("selectPreviousPreset", [this] (const Arguments&, Completion completion)
        {
            completion (presets().getPreviousPresetName());
        })
        .withNativeFunction ("deletePreset", [this] (const Arguments& arguments, Completion completion)
        {
            const auto name = presetNameFrom (arguments);
            completion (name.has_value() && presets().deletePreset (*name));
        })
        .withNativeFunction ("isFactoryPreset", [this] (const Arguments& arguments, Completion completion)
        {
            const auto name = presetNameFrom (arguments);
            completion (name.has_value() && presets().isFactoryPreset (*name));
        })
        .withNativeFunction ("getPluginVersion", [] (const Arguments&, Completion completion)
        {
            completion (JucePlugin_VersionString);
        })
        .withNativeFunction ("loadPresetFromFile", [this] (const Arguments&, Completion completion)
        {
            launchPresetDialog ("Load Preset",
                                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [this] (const auto& files, const auto& done) { loadDialogCallback (files, done); },
                                std::move (completion));
        });
}

BrenvikPresetManager& BrenvikTremoloAudioProcessorEditor::presets() noexcept
{
    return processorRef.presetManager;
}

std::optional<juce::WebBrowserComponent::Resource> BrenvikTremoloAudioProcessorEditor::getResource (const juce::String& path)
{
    if (auto resource = WebResources::find (path))
        return resource;

    juce::Logger::writeToLog ("Resource not found: " + path);
    return std::nullopt;
}

//==============================================================================
void BrenvikTremoloAudioProcessorEditor::launchPresetDialog (const juce::String& title, int launchFlags,
                                                             std::function<void (const juce::Array<juce::File>&, const Completion&)> onClosed,
                                                             Completion completion)
{
    const auto startFolder = processorRef.presetManager.getPresetDirectory().getChildFile ("User");

    // Replacing the chooser closes a dialog that is still open and drops its callback
    // unanswered: only the newest dialog's choice counts.
    fileChooser = std::make_unique<juce::FileChooser> (title, startFolder, "*.json");

    fileChooser->launchAsync (launchFlags, [onClosed = std::move (onClosed), completion = std::move (completion)] (const juce::FileChooser& chooser)
    {
        onClosed (chooser.getResults(), completion);
    });
}

void BrenvikTremoloAudioProcessorEditor::saveDialogCallback (const juce::Array<juce::File>& chosenFiles, const Completion& completion)
{
    if (chosenFiles.isEmpty())
    {
        completion (makeDialogAnswer (false, {}));
        return;
    }

    // Only the typed name counts: the preset always goes into the user folder as
    // <name>.json, whatever folder and extension the dialog returned.
    const auto name = chosenFiles.getFirst().getFileNameWithoutExtension();
    const auto saved = processorRef.presetManager.savePreset (name);

    completion (makeDialogAnswer (saved, saved ? name : juce::String()));
}

void BrenvikTremoloAudioProcessorEditor::loadDialogCallback (const juce::Array<juce::File>& chosenFiles, const Completion& completion)
{
    if (chosenFiles.isEmpty())
    {
        completion (makeDialogAnswer (false, {}));
        return;
    }

    const auto& file = chosenFiles.getFirst();
    const auto loaded = processorRef.presetManager.loadPresetFromFile (file);

    completion (makeDialogAnswer (loaded, loaded ? file.getFileNameWithoutExtension() : juce::String()));
}

//==============================================================================
void BrenvikTremoloAudioProcessorEditor::parentHierarchyChanged()
{
    // The page is requested once, the first time the editor is really on screen;
    // later the browser view restores it by itself when it is hidden and shown again.
    if (! isShowing())
        return;

    if (webView != nullptr && ! pageLoaded)
    {
        webView->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
        pageLoaded = true;
    }
}

void BrenvikTremoloAudioProcessorEditor::paint (juce::Graphics&)
{
    // The browser view covers the whole editor.
}

void BrenvikTremoloAudioProcessorEditor::resized()
{
    if (webView != nullptr)
        webView->setBounds (0, 0, getWidth(), getHeight());
}
