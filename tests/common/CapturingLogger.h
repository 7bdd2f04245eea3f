/*
 * Records juce::Logger output for tests: an instance installs itself on construction, stores each
 * message in order, and reinstates the prior logger when destroyed.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Collects every line written to juce::Logger while it is installed. */
class CapturingLogger  : public juce::Logger
{
public:
    /* The prior logger is read before this one is installed, so nested instances must be destroyed
       in reverse order, or an outer one would restore a logger already gone. */
    CapturingLogger()             { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override   { juce::Logger::setCurrentLogger (previous); }

    const juce::StringArray& getLines() const noexcept    { return lines; }
    void clear()                                          { lines.clear(); }

    /** The lines that start with the given text. */
    juce::StringArray linesStartingWith (const juce::String& prefix) const
    {
        juce::StringArray matching;

        for (const auto& line : lines)
            if (line.startsWith (prefix))
                matching.add (line);

        return matching;
    }

protected:
    void logMessage (const juce::String& message) override    { lines.add (message); }

private:
    juce::Logger* previous = nullptr;
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE (CapturingLogger)
};
