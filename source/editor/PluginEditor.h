#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

class BrenvikTremoloAudioProcessor;
class BrenvikPresetManager;
struct BrenvikTremoloAudioProcessorEditorTestAccess;

//==============================================================================
/**
    Quivera's plug-in window: a fixed 600 x 400 component whose only child is a
    browser view showing the page that the module carries inside itself.

    The page reaches the parameters through six relays, each tied to its parameter
    by an attachment, and the preset library through eleven native functions. The
    editor draws nothing itself. Everything here runs on the message thread.
*/
class BrenvikTremoloAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit BrenvikTremoloAudioProcessorEditor (BrenvikTremoloAudioProcessor&);
    ~BrenvikTremoloAudioProcessorEditor() override;

    //==============================================================================
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    friend struct BrenvikTremoloAudioProcessorEditorTestAccess;

    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    juce::WebBrowserComponent::Options createBrowserOptions();

    /** Looked up at every call: the handlers hold the editor, never the processor. */
    BrenvikPresetManager& presets() noexcept;

    /** Answers the browser view's requests for the page and its files. */
    std::optional<juce::WebBrowserComponent::Resource> getResource (const juce::String& path);

    void launchPresetDialog (const juce::String& title, int launchFlags,
                             std::function<void (const juce::Array<juce::File>&, const Completion&)> onClosed,
                             Completion completion);

    void saveDialogCallback (const juce::Array<juce::File>& chosenFiles, const Completion& completion);
    void loadDialogCallback (const juce::Array<juce::File>& chosenFiles, const Completion& completion);

    //==============================================================================
    BrenvikTremoloAudioProcessor& processorRef;

    std::unique_ptr<juce::WebSliderRelay> speedRelay;
    std::unique_ptr<juce::WebSliderRelay> depthRelay;
    std::unique_ptr<juce::WebSliderRelay> waveformRelay;
    std::unique_ptr<juce::WebSliderRelay> smoothingRelay;
    std::unique_ptr<juce::WebToggleButtonRelay> panSyncRelay;
    std::unique_ptr<juce::WebToggleButtonRelay> tempoSyncRelay;

    std::unique_ptr<juce::WebBrowserComponent> webView;
    bool pageLoaded = false;

    std::unique_ptr<juce::WebSliderParameterAttachment> speedAttachment;
    std::unique_ptr<juce::WebSliderParameterAttachment> depthAttachment;
    std::unique_ptr<juce::WebSliderParameterAttachment> waveformAttachment;
    std::unique_ptr<juce::WebSliderParameterAttachment> smoothingAttachment;
    std::unique_ptr<juce::WebToggleButtonParameterAttachment> panSyncAttachment;
    std::unique_ptr<juce::WebToggleButtonParameterAttachment> tempoSyncAttachment;

    // Declared last so that it goes first: an open dialog is closed, unanswered,
    // before anything its callback could reach is destroyed.
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenvikTremoloAudioProcessorEditor)
};
