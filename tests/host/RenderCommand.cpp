/*  quivera-render: renders an audio file through the built Quivera.vst3, loaded with
    JUCE's own VST3 hosting exactly as a DAW loads it.

        quivera-render <input.wav> <output.wav> [--param ID=value ...] [--tempo BPM]
                       [--block-size N] [--plugin path/to/Quivera.vst3] [--verbose]
        quivera-render --make-test-signal <output.wav> [seconds]

    Every argument is checked before the plug-in is loaded. The output is written to a
    hidden temporary file beside it and moved into place only when everything has
    succeeded, so a failed or interrupted run never leaves a partial file behind or harms
    an existing one.
*/

#include "common/PluginLogSilencer.h"
#include "host/PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <climits>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <utility>

#include <unistd.h>

namespace
{
    constexpr int exitFailure = 1;
    constexpr int exitUsage = 2;

    constexpr int defaultBlockSize = 512;
    constexpr int maximumBlockSize = 16384;
    constexpr double minimumTempo = 1.0, maximumTempo = 999.0;
    constexpr double defaultSignalSeconds = 4.0, maximumSignalSeconds = 600.0;
    constexpr double testSignalSampleRate = 48000.0;

    const char* const usage =
        "usage: quivera-render <input.wav> <output.wav> [--param ID=value ...] [--tempo BPM]\n"
        "                      [--block-size N] [--plugin path/to/Quivera.vst3] [--verbose]\n"
        "       quivera-render --make-test-signal <output.wav> [seconds]\n"
        "\n"
        "Parameters take their own units: SPEED_PARAM=0.1..20 (Hz), DEPTH_PARAM=0..100 (%),\n"
        "WAVEFORM_PARAM=0..5 or Sine|Triangle|Phasor|Noise|Square|Pulse, SMOOTHING_PARAM=0..100 (%),\n"
        "PAN_SYNC_PARAM and TEMPO_SYNC_PARAM=0|1|on|off. --tempo gives the host tempo (1 to 999 BPM)\n"
        "that tempo sync follows. The output is stereo at the input's sample rate: 32-bit float WAV,\n"
        "or 24-bit AIFF when its name ends in .aiff or .aif. --verbose lets the plug-in's own log\n"
        "lines through to standard error.\n";

    /** A failure to report: one line on stderr, then the given exit code. */
    struct Failure
    {
        juce::String message;
        int exitCode = exitFailure;
    };

    [[noreturn]] void failUsage (const juce::String& message)   { throw Failure { message, exitUsage }; }
    [[noreturn]] void fail (const juce::String& message)        { throw Failure { message, exitFailure }; }

    /** A finite decimal number written in full (no hex, no "inf", no spaces), or nothing. */
    std::optional<double> parseNumber (const juce::String& text)
    {
        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE") || ! text.containsAnyOf ("0123456789"))
            return {};

        const auto utf8 = text.toStdString();

        char* end = nullptr;
        errno = 0;
        const auto value = std::strtod (utf8.c_str(), &end);

        if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (value))
            return {};

        return value;
    }

    std::optional<int> parseWholeNumber (const juce::String& text)
    {
        const auto value = parseNumber (text);

        if (! value.has_value() || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
            return {};

        return (int) *value;
    }

    //==============================================================================
    /** The plug-in's six parameters as this command takes them, in the host's order. */
    struct ParameterSpec
    {
        enum class Kind { number, choice, toggle };

        const char* id;
        const char* name;     // the name the hosted plug-in must show at this index
        Kind kind;
        double start, end;
        float step;           // the plug-in rounds every value to a whole number of steps
        const char* unit;
    };

    const ParameterSpec parameterSpecs[] = {
        { "SPEED_PARAM",      "Speed",      ParameterSpec::Kind::number, 0.1, 20.0,  0.1f, " Hz" },
        { "DEPTH_PARAM",      "Depth",      ParameterSpec::Kind::number, 0.0, 100.0, 0.1f, " %" },
        { "WAVEFORM_PARAM",   "Waveform",   ParameterSpec::Kind::choice, 0.0, 5.0,   1.0f, "" },
        { "SMOOTHING_PARAM",  "Smoothing",  ParameterSpec::Kind::number, 0.0, 100.0, 0.1f, " %" },
        { "PAN_SYNC_PARAM",   "Pan Sync",   ParameterSpec::Kind::toggle, 0.0, 1.0,   1.0f, "" },
        { "TEMPO_SYNC_PARAM", "Tempo Sync", ParameterSpec::Kind::toggle, 0.0, 1.0,   1.0f, "" },
    };

    enum ParameterIndex { speedIndex = 0, tempoSyncIndex = 5 };

    const juce::StringArray waveformNames { "Sine", "Triangle", "Phasor", "Noise", "Square", "Pulse" };

    /** The plain value that the plug-in makes of a normalised value it is sent: JUCE's own
        conversion with the parameter's range and step, in single precision, so this is
        the very float that the engine reads, not merely a value close to it.
    */
    float plainValue (const ParameterSpec& spec, float normalised)
    {
        const juce::NormalisableRange<float> range ((float) spec.start, (float) spec.end, spec.step);
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    }

    /** The normalised value that a host sends for a value in the parameter's own units. */
    float normalisedValue (const ParameterSpec& spec, const juce::String& text)
    {
        const auto prefix = juce::String (spec.id) + ": ";

        switch (spec.kind)
        {
            case ParameterSpec::Kind::number:
            {
                const auto value = parseNumber (text);

                if (! value.has_value())
                    failUsage (prefix + "'" + text + "' is not a number");

                if (*value < spec.start || *value > spec.end)
                    failUsage (prefix + text + " is out of range (" + juce::String (spec.start) + " to "
                               + juce::String (spec.end) + spec.unit + ")");

                return (float) ((*value - spec.start) / (spec.end - spec.start));
            }

            case ParameterSpec::Kind::choice:
            {
                auto index = waveformNames.indexOf (text, true);

                if (index < 0)
                {
                    const auto number = parseWholeNumber (text);

                    if (! number.has_value() || ! juce::isPositiveAndBelow (*number, waveformNames.size()))
                        failUsage (prefix + "'" + text + "' is not a waveform (0 to 5, or "
                                   + waveformNames.joinIntoString (", ") + ")");

                    index = *number;
                }

                return (float) index / (float) (waveformNames.size() - 1);
            }

            case ParameterSpec::Kind::toggle:
            {
                const auto lower = text.toLowerCase();

                if (lower == "1" || lower == "on" || lower == "true")    return 1.0f;
                if (lower == "0" || lower == "off" || lower == "false")  return 0.0f;

                failUsage (prefix + "'" + text + "' is not on or off (0, 1, on, off)");
            }
        }

        failUsage (prefix + "unknown kind of parameter");
    }

    //==============================================================================
    /** Tempo sync as the engine does it, so that the report names the speed that plays. */
    namespace TempoSync
    {
        /** The divisions in the engine's search order: the name the page shows, and one
            oscillator cycle in beats as the same float the engine holds (the triplets are
            the six-decimal numbers, not exact thirds).
        */
        struct Division
        {
            const char* name;
            float beats;
        };

        const Division divisions[] = {
            { "1/1", 4.0f },  { "1/2", 2.0f },  { "1/4", 1.0f },  { "1/8", 0.5f },  { "1/16", 0.25f },  { "1/32", 0.125f },
            { "1/2T", 1.333333f },  { "1/4T", 0.666667f },  { "1/8T", 0.333333f },  { "1/16T", 0.166667f },  { "1/32T", 0.083333f },
            { "1/2Q", 1.6f },  { "1/4Q", 0.8f },  { "1/8Q", 0.4f },  { "1/16Q", 0.2f },  { "1/32Q", 0.1f },
        };

        struct SyncedSpeed
        {
            float hertz;
            const char* division;
        };

        /** The division whose rate is nearest to the knob's speed, and the speed it plays.
            The arithmetic is the engine's step for step (rates divided in double precision
            and compared in single, the earlier division winning a tie), because a speed
            halfway between two rates goes to one or the other by a single float step.
        */
        SyncedSpeed nearest (float speed, double bpm)
        {
            const auto beatsPerSecond = bpm / 60.0;
            auto bestDistance = 1000.0f;
            const Division* chosen = &divisions[2];   // "1/4", should nothing be nearer

            for (const auto& division : divisions)
            {
                const auto rate = (float) (beatsPerSecond / (double) division.beats);
                const auto distance = std::abs (speed - rate);

                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    chosen = &division;
                }
            }

            return { (float) (beatsPerSecond / (double) chosen->beats), chosen->name };
        }
    }

    /** A number with up to three decimals and no trailing zeros: "4", "6.667", "0.083". */
    juce::String decimalText (double value)
    {
        auto text = juce::String (value, 3);

        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        return text;
    }

    //==============================================================================
    enum class OutputFormat { wav, aiff };

    /** The format that the output's name asks for. A name with no extension gets WAV; one
        whose extension is neither WAV's nor AIFF's is refused rather than given data of
        another format than it claims.
    */
    OutputFormat outputFormatFor (const juce::File& output)
    {
        const auto extension = output.getFileExtension().toLowerCase();

        if (extension.isEmpty() || juce::WavAudioFormat().getFileExtensions().contains (extension))
            return OutputFormat::wav;

        if (juce::AiffAudioFormat().getFileExtensions().contains (extension))
            return OutputFormat::aiff;

        failUsage ("cannot write a " + extension + " file; name the output .wav or .aiff");
    }

    //==============================================================================
    struct RenderOptions
    {
        juce::File input, output, plugin;
        OutputFormat outputFormat = OutputFormat::wav;
        std::optional<float> values[std::size (parameterSpecs)];
        std::optional<double> tempo;
        int blockSize = defaultBlockSize;
        bool verbose = false;
    };

    juce::File fileArgument (const juce::String& path)
    {
        if (path.isEmpty())
            failUsage ("an empty file name was given");

        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    RenderOptions parseRenderArguments (const juce::StringArray& args)
    {
        RenderOptions options;
        juce::StringArray files;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto value = [&]
            {
                if (i + 1 >= args.size())
                    failUsage ("missing value after " + arg);

                return args[++i];
            };

            if (arg == "--param")
            {
                const auto assignment = value();

                if (! assignment.containsChar ('='))
                    failUsage ("--param wants ID=value, got '" + assignment + "'");

                const auto id = assignment.upToFirstOccurrenceOf ("=", false, false);
                const auto text = assignment.fromFirstOccurrenceOf ("=", false, false);
                bool known = false;

                for (size_t p = 0; p < std::size (parameterSpecs); ++p)
                {
                    if (id == parameterSpecs[p].id)
                    {
                        options.values[p] = normalisedValue (parameterSpecs[p], text);
                        known = true;
                    }
                }

                if (! known)
                    failUsage ("unknown parameter ID '" + id + "'");
            }
            else if (arg == "--tempo")
            {
                const auto text = value();
                const auto bpm = parseNumber (text);

                if (! bpm.has_value() || *bpm < minimumTempo || *bpm > maximumTempo)
                    failUsage ("--tempo wants a number of BPM from 1 to 999, got '" + text + "'");

                options.tempo = *bpm;
            }
            else if (arg == "--block-size")
            {
                const auto text = value();
                const auto size = parseWholeNumber (text);

                if (! size.has_value() || *size < 1 || *size > maximumBlockSize)
                    failUsage ("--block-size wants a whole number from 1 to " + juce::String (maximumBlockSize)
                               + ", got '" + text + "'");

                options.blockSize = *size;
            }
            else if (arg == "--plugin")
            {
                options.plugin = fileArgument (value());
            }
            else if (arg == "--verbose")
            {
                options.verbose = true;
            }
            else if (arg.startsWith ("-") && arg.length() > 1)
            {
                failUsage ("unknown option '" + arg + "'");
            }
            else
            {
                files.add (arg);
            }
        }

        if (files.size() != 2)
            failUsage (files.size() < 2 ? "an input and an output file are needed" : "too many file arguments");

        options.input = fileArgument (files[0]);
        options.output = fileArgument (files[1]);
        options.outputFormat = outputFormatFor (options.output);

        if (options.plugin == juce::File())
            options.plugin = PluginHost::getBundleUnderTest();

        return options;
    }

    //==============================================================================
    /** Removes a half-written file when the program is stopped with Ctrl-C (SIGINT) or told
        to end (SIGTERM). Such a signal ends the process on the spot, so no destructor
        would delete the file. The handler does only what a signal handler may: it unlinks
        a path copied beforehand, then lets the signal end the program as it would have.
        One file at a time; a signal that the program was started to ignore stays ignored.
    */
    class RemovedOnInterrupt
    {
    public:
        RemovedOnInterrupt() = default;
        ~RemovedOnInterrupt()   { disarm(); }

        /** Call before the file is created, so that it never exists unguarded. */
        void arm (const juce::File& file)
        {
            jassert (! armed);
            const auto utf8 = file.getFullPathName().toStdString();

            if (utf8.size() >= sizeof (path))
                fail ("the output path is too long: " + file.getFullPathName());

            std::memcpy (path, utf8.c_str(), utf8.size() + 1);
            armed = 1;

            for (size_t i = 0; i < std::size (signals); ++i)
            {
                struct sigaction current {};
                sigaction (signals[i], nullptr, &current);

                if (current.sa_handler == SIG_IGN)
                    continue;

                struct sigaction removing {};
                removing.sa_handler = removeAndEnd;
                sigemptyset (&removing.sa_mask);
                sigaction (signals[i], &removing, &previous[i]);
                installed[i] = true;
            }
        }

        /** Call once the file is gone or has taken its final name. */
        void disarm()
        {
            for (size_t i = 0; i < std::size (signals); ++i)
                if (std::exchange (installed[i], false))
                    sigaction (signals[i], &previous[i], nullptr);

            armed = 0;
        }

    private:
        static void removeAndEnd (int signal)
        {
            if (armed != 0)
                ::unlink (path);

            std::signal (signal, SIG_DFL);
            std::raise (signal);
        }

        static constexpr int signals[] = { SIGINT, SIGTERM };
        static inline char path[PATH_MAX] {};
        static inline volatile std::sig_atomic_t armed = 0;

        struct sigaction previous[std::size (signals)] {};
        bool installed[std::size (signals)] {};

        JUCE_DECLARE_NON_COPYABLE (RemovedOnInterrupt)
    };

    /** A stereo file that appears under its name only when committed: 32-bit float WAV, or
        24-bit AIFF (the deepest that JUCE's AIFF writer offers).
    */
    class PendingAudioFile
    {
    public:
        PendingAudioFile (const juce::File& target, OutputFormat formatToWrite, double sampleRate)
            : format (formatToWrite),
              temporary (target, juce::TemporaryFile::useHiddenFile)
        {
            if (target.isDirectory())
                fail ("the output " + target.getFullPathName() + " is a folder");

            if (! target.getParentDirectory().isDirectory())
                fail ("the output folder " + target.getParentDirectory().getFullPathName() + " does not exist");

            removal.arm (temporary.getFile());
            auto stream = temporary.getFile().createOutputStream();

            if (stream == nullptr || stream->failedToOpen())
                fail ("cannot write in " + target.getParentDirectory().getFullPathName());

            std::unique_ptr<juce::AudioFormat> writerFormat;
            int bitsPerSample = 0;

            if (format == OutputFormat::aiff)
            {
                writerFormat = std::make_unique<juce::AiffAudioFormat>();
                bitsPerSample = 24;
            }
            else
            {
                writerFormat = std::make_unique<juce::WavAudioFormat>();
                bitsPerSample = 32;
            }

            writer.reset (writerFormat->createWriterFor (stream.get(), sampleRate, 2, bitsPerSample, {}, 0));

            if (writer == nullptr)
                fail ("cannot write a " + writerFormat->getFormatName() + " at " + juce::String (sampleRate) + " Hz");

            stream.release();   // the writer owns it now
        }

        void write (const juce::AudioBuffer<float>& buffer, int numSamples)
        {
            if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
                fail ("writing " + temporary.getFile().getFullPathName() + " failed");
        }

        /** Finishes the file and moves it over the target. */
        void commit()
        {
            // WAV's writer completes its header on request and says whether it could; AIFF's
            // writes its header only as it is deleted, and its flush() always says no.
            const auto flushed = format == OutputFormat::aiff || writer->flush();
            writer.reset();

            if (! flushed || ! temporary.overwriteTargetFileWithTemporary())
                fail ("cannot move the finished file to " + temporary.getTargetFile().getFullPathName());

            removal.disarm();
        }

    private:
        const OutputFormat format;

        // Declared before the file, so that it still guards while the file is deleted.
        RemovedOnInterrupt removal;
        juce::TemporaryFile temporary;   // deletes the half-written file unless committed
        std::unique_ptr<juce::AudioFormatWriter> writer;
    };

    /** The host's transport: playing at a fixed tempo, moving on with every block. */
    struct TransportPlayHead  : public juce::AudioPlayHead
    {
        double bpm = 120.0, sampleRate = 48000.0;
        juce::int64 time = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (time);
            info.setTimeInSeconds ((double) time / sampleRate);
            info.setPpqPosition ((double) time / sampleRate * bpm / 60.0);
            info.setBpm (bpm);
            info.setIsPlaying (true);
            return info;
        }
    };

    /** What was played, for the report: each parameter as the plug-in shows it, except
        that under tempo sync the speed is the one the engine plays, not the knob's.
    */
    juce::StringArray settingsReport (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                      std::optional<double> tempo)
    {
        juce::StringArray settings;
        for (size_t p = 0; p < std::size (parameterSpecs); ++p)
            settings.add (parameters[(int) p]->getName (100) + " " + parameters[(int) p]->getCurrentValueAsText()
                          + parameterSpecs[p].unit);

        const auto tempoSync = plainValue (parameterSpecs[tempoSyncIndex], parameters[tempoSyncIndex]->getValue()) > 0.5f;
        juce::String tempoText;

        if (tempo.has_value())
        {
            tempoText = juce::String (*tempo) + " BPM";

            if (tempoSync)
            {
                const auto knob = plainValue (parameterSpecs[speedIndex], parameters[speedIndex]->getValue());
                const auto synced = TempoSync::nearest (knob, *tempo);

                settings.set (speedIndex, "Speed " + decimalText (synced.hertz) + " Hz (" + synced.division + " at "
                                          + tempoText + "; knob " + parameters[speedIndex]->getCurrentValueAsText() + " Hz)");
            }
        }

        juce::StringArray lines { "Settings: " + settings.joinIntoString (", ")
                                  + (tempo.has_value() ? ", host tempo " + tempoText : juce::String()) };

        if (tempoSync && ! tempo.has_value())
            lines.add ("Tempo sync is on, but without --tempo there is no host tempo: the speed is the knob's.");

        return lines;
    }

    int render (const RenderOptions& options)
    {
        if (options.input.isDirectory())
            fail ("the input " + options.input.getFullPathName() + " is a folder, not an audio file");

        if (! options.input.existsAsFile())
            fail ("the input file " + options.input.getFullPathName() + " does not exist");

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

        if (reader == nullptr)
            fail ("cannot read " + options.input.getFullPathName() + " as a WAV or AIFF file");

        const auto inputChannels = (int) reader->numChannels;
        const auto sampleRate = reader->sampleRate;
        const auto length = reader->lengthInSamples;

        if (inputChannels != 1 && inputChannels != 2)
            fail ("the input has " + juce::String (inputChannels) + " channels; only mono and stereo files are taken");

        if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
            fail ("the input's sample rate " + juce::String (sampleRate) + " Hz is not usable");

        if (! options.plugin.isDirectory())
            fail ("no VST3 bundle at " + options.plugin.getFullPathName());

        // From the module's loading to the instance's end: it logs as it loads.
        std::optional<PluginLogSilencer> quietPlugin;
        if (! options.verbose)
            quietPlugin.emplace();

        if (PluginHost::describe (options.plugin).isEmpty())
            fail ("no plug-in found in " + options.plugin.getFullPathName());

        PendingAudioFile output (options.output, options.outputFormat, sampleRate);

        std::unique_ptr<juce::AudioPluginInstance> instance;
        try
        {
            instance = PluginHost::createInstance (options.plugin, sampleRate, options.blockSize);
        }
        catch (const std::exception& e)
        {
            fail (e.what());
        }

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());

        if (! instance->setBusesLayout (layout))
            fail ("the plug-in refused a " + juce::String (inputChannels == 1 ? "mono" : "stereo") + " input");

        const auto& parameters = instance->getParameters();

        for (size_t p = 0; p < std::size (parameterSpecs); ++p)
        {
            auto* parameter = parameters[(int) p];

            if (parameter == nullptr || parameter->getName (100) != parameterSpecs[p].name)
                fail ("the plug-in at " + options.plugin.getFullPathName() + " does not have Quivera's parameters");

            if (options.values[p].has_value())
                parameter->setValue (*options.values[p]);
        }

        const auto report = settingsReport (parameters, options.tempo);

        TransportPlayHead playHead;
        if (options.tempo.has_value())
        {
            playHead.bpm = *options.tempo;
            playHead.sampleRate = sampleRate;
            instance->setPlayHead (&playHead);
        }

        instance->prepareToPlay (sampleRate, options.blockSize);

        juce::AudioBuffer<float> inputBuffer (inputChannels, options.blockSize);
        juce::AudioBuffer<float> buffer (2, options.blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 position = 0; position < length; position += options.blockSize)
        {
            const auto n = (int) std::min ((juce::int64) options.blockSize, length - position);

            if (! reader->read (inputBuffer.getArrayOfWritePointers(), inputChannels, position, n))
                fail ("reading " + options.input.getFullPathName() + " failed");

            buffer.setSize (2, n, false, false, true);
            buffer.clear();

            for (int channel = 0; channel < inputChannels; ++channel)
                buffer.copyFrom (channel, 0, inputBuffer, channel, 0, n);

            instance->processBlock (buffer, midi);
            output.write (buffer, n);
            playHead.time += n;
        }

        instance->releaseResources();
        instance->setPlayHead (nullptr);

        // The input may be the output: close it before the new file takes its place.
        reader.reset();
        output.commit();

        std::cout << "Rendered " << options.input.getFullPathName() << " (" << length << " samples at "
                  << sampleRate << " Hz) to " << options.output.getFullPathName() << "\n"
                  << report.joinIntoString ("\n") << std::endl;
        return 0;
    }

    //==============================================================================
    /** A few seconds of a sustained chord: a steady sound that lets the tremolo be heard. */
    int makeTestSignal (const juce::StringArray& args)
    {
        if (args.size() < 1 || args.size() > 2)
            failUsage ("--make-test-signal wants an output file and, optionally, a length in seconds");

        auto seconds = defaultSignalSeconds;

        if (args.size() == 2)
        {
            const auto value = parseNumber (args[1]);

            if (! value.has_value() || *value <= 0.0 || *value > maximumSignalSeconds)
                failUsage ("the length wants a number of seconds above 0 and up to 600, got '" + args[1] + "'");

            seconds = *value;
        }

        const auto target = fileArgument (args[0]);
        const auto length = (int) std::ceil (seconds * testSignalSampleRate);
        const float frequencies[] = { 110.0f, 164.81f, 220.0f, 277.18f, 329.63f };
        const auto fadeLength = (int) (0.02 * testSignalSampleRate);

        PendingAudioFile output (target, outputFormatFor (target), testSignalSampleRate);
        juce::AudioBuffer<float> buffer (2, 4800);

        for (int start = 0; start < length; start += buffer.getNumSamples())
        {
            const auto n = std::min (buffer.getNumSamples(), length - start);

            for (int i = 0; i < n; ++i)
            {
                const auto index = start + i;
                const auto t = (double) index / testSignalSampleRate;
                const auto envelope = std::min (1.0f, (float) std::min (index, length - 1 - index) / (float) fadeLength);

                for (int channel = 0; channel < 2; ++channel)
                {
                    // A little detuning between the channels gives the chord some width.
                    const auto detune = channel == 0 ? 0.999 : 1.001;
                    auto sample = 0.0;

                    for (auto f : frequencies)
                        sample += std::sin (2.0 * juce::MathConstants<double>::pi * f * detune * t)
                                + 0.3 * std::sin (4.0 * juce::MathConstants<double>::pi * f * detune * t);

                    buffer.setSample (channel, i, envelope * (float) (0.1 * sample));
                }
            }

            output.write (buffer, n);
        }

        output.commit();
        std::cout << "Wrote a " << seconds << " s test signal to " << target.getFullPathName() << std::endl;
        return 0;
    }

    int run (const juce::StringArray& args)
    {
        if (args.contains ("--help") || args.contains ("-h"))
        {
            std::cout << usage;
            return 0;
        }

        if (args.isEmpty())
            failUsage ("no arguments; see quivera-render --help");

        if (args[0] == "--make-test-signal")
            return makeTestSignal (juce::StringArray (args.begin() + 1, args.size() - 1));

        return render (parseRenderArguments (args));
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        // VST3 hosting wants the message manager, on this thread.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::cerr << "quivera-render: " << failure.message.replaceCharacters ("\r\n", "  ") << std::endl;
        return failure.exitCode;
    }
    catch (const std::exception& e)
    {
        std::cerr << "quivera-render: " << juce::String (e.what()).replaceCharacters ("\r\n", "  ") << std::endl;
        return exitFailure;
    }
}
