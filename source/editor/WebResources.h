#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The page and the files it refers to, compiled into the module and served by path. */
namespace WebResources
{
    /** A fresh copy of the file served under this exact path, with its MIME type;
        nothing when no file is served there.

        Paths are compared exactly as given (case, query, trailing slash and all):
        the page only ever asks for the ones listed, so anything else is a fault
        worth seeing rather than something to guess at.
    */
    std::optional<juce::WebBrowserComponent::Resource> find (const juce::String& path);
}
