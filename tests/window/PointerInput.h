#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** Real pointer input on the virtual display.

    xdotool moves and presses the X server's own pointer (through the XTEST
    extension), so every event takes the road a user's does: the X server, the
    browser view's embedded window, WebKit, and the page's own listeners. Nothing is
    dispatched into the page by script.

    Each call runs xdotool to its end. Xlib flushes and syncs a connection when it is
    closed, so the server has taken one call's events before the next call starts,
    and the page receives them in that order.
*/
namespace PointerInput
{
    /** Runs xdotool with the given command line; true when it succeeded. */
    inline bool xdotool (const juce::StringArray& commandLine)
    {
        juce::StringArray arguments { "xdotool" };
        arguments.addArray (commandLine);

        juce::ChildProcess process;

        return process.start (arguments, 0)
                && process.waitForProcessToFinish (10000)
                && process.getExitCode() == 0;
    }

    inline bool moveTo (juce::Point<int> position)
    {
        return xdotool ({ "mousemove", juce::String (position.x), juce::String (position.y) });
    }

    /** Moves the pointer by the given offset, relative to where it is now. */
    inline bool moveBy (juce::Point<int> offset)
    {
        // "--" keeps a negative offset from being read as an option.
        return xdotool ({ "mousemove_relative", "--", juce::String (offset.x), juce::String (offset.y) });
    }

    inline bool pressLeftButton()      { return xdotool ({ "mousedown", "1" }); }
    inline bool releaseLeftButton()    { return xdotool ({ "mouseup", "1" }); }
    inline bool clickLeftButton()      { return xdotool ({ "click", "1" }); }

    /** Turns the wheel towards the user (X button 5), which scrolls content up. */
    inline bool scrollDown (int notches)
    {
        return xdotool ({ "click", "--repeat", juce::String (notches), "--delay", "20", "5" });
    }

    /** Parks the pointer in the screen's far corner, away from any test window, so no
        hover look shows in a screenshot.
    */
    inline bool moveAway()
    {
        return moveTo ({ 1270, 1010 });
    }
}
