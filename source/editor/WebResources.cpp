#include "editor/WebResources.h"

#include <BinaryData.h>

#include <cstring>

namespace WebResources
{
    namespace
    {
        struct ServedFile
        {
            const char* path;
            const char* data;
            int size;
            const char* mimeType;
        };

        // The build generates these tables from web/ and from the JUCE tree's page scripts.
        // paper.jpg holds PNG data; it keeps the type its name promises, which browsers sniff past.
        const ServedFile servedFiles[] =
        {
            { "/",                                BinaryData::index_html,              BinaryData::index_htmlSize,              "text/html" },
            { "/index.html",                      BinaryData::index_html,              BinaryData::index_htmlSize,              "text/html" },
            { "/js/juce/index.js",                BinaryData::index_js,                BinaryData::index_jsSize,                "text/javascript" },
            { "/js/juce/check_native_interop.js", BinaryData::check_native_interop_js, BinaryData::check_native_interop_jsSize, "text/javascript" },
            { "/img/paper.jpg",                   BinaryData::paper_jpg,               BinaryData::paper_jpgSize,               "image/jpeg" },
            { "/img/carrot.png",                  BinaryData::carrot_png,              BinaryData::carrot_pngSize,              "image/png" },
            { "/modules/preset-manager.js",       BinaryData::presetmanager_js,        BinaryData::presetmanager_jsSize,        "text/javascript" },
        };
    }

    std::optional<juce::WebBrowserComponent::Resource> find (const juce::String& path)
    {
        for (const auto& file : servedFiles)
        {
            if (path != file.path)
                continue;

            // Every request gets its own bytes: the browser view keeps the answer
            // after this returns.
            juce::WebBrowserComponent::Resource resource;
            resource.data.resize ((size_t) file.size);
            std::memcpy (resource.data.data(), file.data, (size_t) file.size);
            resource.mimeType = file.mimeType;
            return resource;
        }

        return std::nullopt;
    }
}
