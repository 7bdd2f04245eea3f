#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <streambuf>

/** Keeps the plug-in's log lines out of a program's output for as long as it lives.

    The plug-in logs through juce::Logger. Where its code is linked into the program, that
    is the program's own JUCE, and a silent logger takes the lines. A loaded Quivera.vst3
    carries a JUCE of its own, which this logger cannot reach; with no logger of its own
    set, that JUCE writes each line to std::cerr, and the module's std::cerr is the
    program's, since both use the one shared C++ library. So std::cerr is pointed at
    nothing as well.

    Only the std::cerr stream is diverted, not the standard error descriptor: whatever
    writes to the descriptor directly still reaches the terminal, such as the C library's
    or the C++ runtime's last words before an abort, or a sanitizer's report. The
    program's own messages go to errors(), which still leads to the real standard error.

    Make it before anything can write to std::cerr from another thread, and end it when
    nothing can any more: the stream's buffer is swapped without a lock.
*/
class PluginLogSilencer
{
public:
    PluginLogSilencer()
        : standardError (std::cerr.rdbuf (&discard))
    {
        juce::Logger::setCurrentLogger (&silentLogger);
    }

    ~PluginLogSilencer()
    {
        juce::Logger::setCurrentLogger (previousLogger);
        std::cerr.rdbuf (standardError.rdbuf());
    }

    /** The real standard error, for the program's own messages. */
    std::ostream& errors() noexcept    { return standardError; }

private:
    struct Discard  : public std::streambuf
    {
        int_type overflow (int_type c) override                         { return traits_type::not_eof (c); }
        std::streamsize xsputn (const char_type*, std::streamsize n) override  { return n; }
    };

    struct SilentLogger  : public juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    Discard discard;
    SilentLogger silentLogger;
    juce::Logger* const previousLogger = juce::Logger::getCurrentLogger();
    std::ostream standardError;

    JUCE_DECLARE_NON_COPYABLE (PluginLogSilencer)
};
