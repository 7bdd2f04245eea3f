#pragma once

#include <juce_core/juce_core.h>

/** The paths that browser views of this program asked the editor's resource provider
    for, in order: what the page really requested, seen from the native side.

    WebKit keeps no resource timing for the provider's custom scheme, so the page
    cannot tell. Instead this program is linked with the editor's lookup of embedded
    files wrapped (see CMakeLists.txt): every request is recorded, then answered by
    the real lookup. The plug-in itself is unchanged.
*/
namespace ResourceRequests
{
    juce::StringArray get();
    void clear();
}
