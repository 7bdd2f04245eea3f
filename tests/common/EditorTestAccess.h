/*
 * Lets tests reach the editor's private members: each call forwards straight to the wrapped
 * editor, so results and side effects are the editor's own.
 */
#pragma once

#include "editor/PluginEditor.h"

/** Reaches the editor's private parts, for tests only. */
struct BrenvikTremoloAudioProcessorEditorTestAccess
{
    using Editor = BrenvikTremoloAudioProcessorEditor;
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    /* Only a reference is held, so the editor must outlive this accessor. */
    explicit BrenvikTremoloAudioProcessorEditorTestAccess (Editor& e) : editor (e) {}

    /** The options the editor builds for its browser view, with the handlers it registers. */
    juce::WebBrowserComponent::Options createBrowserOptions()   { return editor.createBrowserOptions(); }

    std::optional<juce::WebBrowserComponent::Resource> getResource (const juce::String& path)
    {
        return editor.getResource (path);
    }

    /* Hands a file list straight to the save callback, as a finished file dialog would. */
    void saveDialogCallback (const juce::Array<juce::File>& files, const Completion& completion)
    {
        editor.saveDialogCallback (files, completion);
    }

    void loadDialogCallback (const juce::Array<juce::File>& files, const Completion& completion)
    {
        editor.loadDialogCallback (files, completion);
    }

    /* These three return what the editor holds, without taking ownership or changing it. */
    juce::WebBrowserComponent* webView() const noexcept    { return editor.webView.get(); }
    bool pageLoaded() const noexcept                       { return editor.pageLoaded; }
    juce::FileChooser* fileChooser() const noexcept        { return editor.fileChooser.get(); }

    Editor& editor;
};
