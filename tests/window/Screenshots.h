#pragma once

#include "MessageThread.h"
#include "common/TestPaths.h"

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
        return juce::File (TestPaths::screenshotFolder());
    }

    /** Saves the given area of the screen as <folder>/<name>.png; returns the file. */
    inline juce::File capture (juce::Rectangle<int> area, const juce::String& name)
    {
        getFolder().createDirectory();
        const auto file = getFolder().getChildFile (name + ".png");

        const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                              + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());

        // Written beside the target and moved into place, so a reader never sees half a file.
        juce::TemporaryFile partial (file);
        juce::ChildProcess import;

        if (import.start (juce::StringArray { "import", "-window", "root", "-crop", geometry, "+repage",
                                              "png:" + partial.getFile().getFullPathName() }, 0)
             && import.waitForProcessToFinish (30000)
             && import.getExitCode() == 0)
            partial.overwriteTargetFileWithTemporary();

        return file;
    }

    /** How varied a picture is: a blank page or a black window has one colour. */
    struct Analysis
    {
        bool loaded = false;
        int distinctColours = 0;
        double dominantShare = 1.0;
        juce::Colour dominantColour;
        juce::uint64 pixelHash = 0;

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

    /** Reads the picture's pixels through ImageMagick (as binary PPM), which fails
        cleanly on a damaged file, and counts its colours.
    */
    inline Analysis analyse (const juce::File& png)
    {
        Analysis analysis;

        if (! png.existsAsFile())
            return analysis;

        juce::ChildProcess convert;

        if (! convert.start (juce::StringArray { "convert", png.getFullPathName(), "-depth", "8", "ppm:-" },
                             juce::ChildProcess::wantStdOut))
            return analysis;

        juce::MemoryBlock ppm;
        char buffer[65536];

        for (;;)
        {
            const auto numRead = convert.readProcessOutput (buffer, (int) sizeof (buffer));

            if (numRead <= 0)
                break;

            ppm.append (buffer, (size_t) numRead);
        }

        convert.waitForProcessToFinish (10000);

        // "P6", width, height and the largest value, each followed by one whitespace character.
        const auto* data = static_cast<const unsigned char*> (ppm.getData());
        size_t position = 0;
        juce::StringArray header;

        while (header.size() < 4 && position < ppm.getSize())
        {
            juce::String field;

            while (position < ppm.getSize() && ! juce::CharacterFunctions::isWhitespace ((char) data[position]))
                field += (char) data[position++];

            ++position;

            if (field.isNotEmpty())
                header.add (field);
        }

        if (header.size() < 4 || header[0] != "P6" || header[3] != "255")
            return analysis;

        const auto width = header[1].getIntValue();
        const auto height = header[2].getIntValue();
        const auto numPixels = (size_t) width * (size_t) height;

        if (numPixels == 0 || ppm.getSize() - position < numPixels * 3)
            return analysis;

        std::map<juce::uint32, size_t> counts;

        for (size_t i = 0; i < numPixels; ++i)
        {
            const auto* pixel = data + position + i * 3;
            ++counts[juce::Colour (pixel[0], pixel[1], pixel[2]).getARGB()];
        }

        auto dominant = counts.begin();

        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > dominant->second)
                dominant = it;

        analysis.loaded = true;
        analysis.pixelHash = 14695981039346656037ull;      // FNV-1a over the pixels

        for (size_t i = 0; i < numPixels * 3; ++i)
            analysis.pixelHash = (analysis.pixelHash ^ data[position + i]) * 1099511628211ull;

        analysis.distinctColours = (int) counts.size();
        analysis.dominantShare = (double) dominant->second / (double) numPixels;
        analysis.dominantColour = juce::Colour (dominant->first);
        return analysis;
    }

    /** Takes screenshots of an area (asked for afresh each time, on the message thread)
        until it shows a picture rather than an empty window and that picture has stopped
        changing, i.e. the page has finished drawing itself. Returns the last analysis.
    */
    inline Analysis waitForSettledPicture (const std::function<juce::Rectangle<int>()>& area,
                                           const juce::String& name,
                                           std::chrono::milliseconds timeLimit = std::chrono::milliseconds (60000))
    {
        Analysis previous, latest;

        MessageThread::waitUntil ([&]
        {
            previous = latest;
            latest = analyse (capture (MessageThread::run (area), name));
            return latest.looksLikeAPicture() && previous.loaded && latest.pixelHash == previous.pixelHash;
        }, timeLimit, std::chrono::milliseconds (700));

        return latest;
    }
}
