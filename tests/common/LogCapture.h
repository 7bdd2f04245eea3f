#pragma once

#include <juce_core/juce_core.h>

/** Collects every message written through juce::Logger for as long as it lives,
    so that tests can compare log lines exactly. Puts the previous logger back when it goes.
*/
class LogCapture  : public juce::Logger
{
public:
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }

    ~LogCapture() override
    {
        juce::Logger::setCurrentLogger (previous);
    }

    /** The messages so far, oldest first. */
    const juce::StringArray& getLines() const noexcept     { return lines; }

    /** The messages so far, and forgets them. */
    juce::StringArray take()
    {
        auto result = lines;
        lines.clear();
        return result;
    }

    void clear()                                            { lines.clear(); }

    /** The messages so far that start with the given text. */
    juce::StringArray linesStartingWith (const juce::String& prefix) const
    {
        juce::StringArray matching;

        for (const auto& line : lines)
            if (line.startsWith (prefix))
                matching.add (line);

        return matching;
    }

protected:
    void logMessage (const juce::String& message) override  { lines.add (message); }

private:
    juce::Logger* previous;
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE (LogCapture)
};
