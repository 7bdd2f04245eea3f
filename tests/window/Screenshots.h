#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** Screenshots of the virtual display, for the record and for telling a shown page
    from a blank or black window.

    The browser view is a window of its own embedded into the plug-in window, so the
    picture is taken from the X server (ImageMagick's import), not rendered by JUCE.
*/
namespace Screenshots
{
    inline juce::File getFolder()
    {
        return juce::File (QUIVERA_SCREENSHOT_DIR);
    }

    /** Saves the given area of the screen as <folder>/<name>.png; returns the file. */
    inline juce::File capture (juce::Rectangle<int> area, const juce::String& name)
    {
        getFolder().createDirectory();
        const auto file = getFolder().getChildFile (name + ".png");
        file.deleteFile();

        const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                              + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());

        juce::ChildProcess import;

        if (import.start (juce::StringArray { "import", "-window", "root", "-crop", geometry, "+repage",
                                              file.getFullPathName() }))
            import.waitForProcessToFinish (30000);

        return file;
    }

    /** How varied a picture is: a blank page or a black window has one colour. */
    struct Analysis
    {
        bool loaded = false;
        int distinctColours = 0;
        double dominantShare = 1.0;
        juce::Colour dominantColour;

        bool looksLikeAPicture() const noexcept
        {
            return loaded && distinctColours >= 64 && dominantShare < 0.5;
        }

        juce::String describe() const
        {
            if (! loaded)
                return "no picture";

            return juce::String (distinctColours) + " colours, the commonest ("
                   + dominantColour.toDisplayString (false) + ") covering "
                   + juce::String (dominantShare * 100.0, 1) + " %";
        }
    };

    inline Analysis analyse (const juce::File& png)
    {
        Analysis analysis;
        const auto image = juce::ImageFileFormat::loadFrom (png);

        if (! image.isValid())
            return analysis;

        std::map<juce::uint32, int> counts;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ++counts[pixels.getPixelColour (x, y).withAlpha (1.0f).getARGB()];

        auto dominant = counts.begin();

        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > dominant->second)
                dominant = it;

        analysis.loaded = true;
        analysis.distinctColours = (int) counts.size();
        analysis.dominantShare = (double) dominant->second / (double) (image.getWidth() * image.getHeight());
        analysis.dominantColour = juce::Colour (dominant->first);
        return analysis;
    }
}
