/*
 * Black-box tests for the quivera-render command. Each test starts the built command as a separate
 * process through RenderProcess, or through runRender when it only needs the exit code and output,
 * and then reads the files it wrote. The RenderCommand fixture gives every test a fresh temporary
 * folder and a half-second input made by the command's own --make-test-signal, so any test here
 * fails if that option breaks. One test also loads the bundle in this process and compares the two
 * renderings sample for sample. The refusal and signal tests take a sorted listing of the folder
 * before the run and check that it is unchanged afterwards.
 */
#include "common/TestPaths.h"
#include "host/PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX requires this declaration for the current environment; it is passed to posix_spawn
// unchanged so the child gets the same variables as this process.
extern char** environ;

/*  The render command, run as a user runs it. Every test process has HOME in a fresh
    temporary folder (see JuceTestMain.cpp), and the command inherits it, so the
    factory presets that the loaded plug-in writes never reach the real user's folder.
*/
namespace
{
    /** quivera-render in a process of its own, started as from a terminal (SIGINT and
        SIGTERM at their default actions), with its standard output and standard error
        kept apart in files outside the folder that a test watches.
    */
    class RenderProcess
    {
    public:
        // Spawns the command once, in the constructor; started() reports whether the spawn worked,
        // and every other member relies on pid. Arguments are copied into std::string storage that
        // stays alive until posix_spawn returns.
        explicit RenderProcess (const juce::StringArray& args)
        {
            std::vector<std::string> arguments { TestPaths::renderCommand() };
            for (const auto& arg : args)
                arguments.push_back (arg.toStdString());

            // posix_spawn takes a null-terminated array of mutable char pointers, and
            // std::string::data() gives one in C++17.
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back (argument.data());
            argv.push_back (nullptr);

            // The child's file descriptors 1 and 2 are reopened on the two temporary files,
            // truncated and readable only by the owner, so stdout and stderr can be checked
            // separately after the process ends.
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init (&files);
            posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, outputFile.getFile().getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen (&files, STDERR_FILENO, errorFile.getFile().getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0600);

            // Whatever this test process blocks or ignores would carry over into the child.
            // Clearing the mask and resetting SIGINT and SIGTERM to their defaults lets the signal
            // test expect the child to die by the signal it was sent.
            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t none, stopping;
            sigemptyset (&none);
            sigemptyset (&stopping);
            sigaddset (&stopping, SIGINT);
            sigaddset (&stopping, SIGTERM);
            posix_spawnattr_setsigmask (&attributes, &none);
            posix_spawnattr_setsigdefault (&attributes, &stopping);
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

            // posix_spawn does not search PATH, so argv[0] must be the full path that
            // TestPaths::renderCommand() gives. On failure pid stays -1, and started() is false.
            if (posix_spawn (&pid, argv[0], &files, &attributes, argv.data(), environ) != 0)
                pid = -1;

            posix_spawnattr_destroy (&attributes);
            posix_spawn_file_actions_destroy (&files);
        }

        // When an ASSERT returns early and leaves a child running, it is killed and reaped here,
        // so no render outlives its test or leaves a zombie behind.
        ~RenderProcess()
        {
            if (isRunning())
            {
                ::kill (pid, SIGKILL);
                wait();
            }
        }

        bool started() const    { return pid > 0; }

        // Polls without blocking. Once a status is collected it is cached, and the process counts
        // as ended from then on.
        bool isRunning()
        {
            return started() && ! status.has_value() && ! collectStatus (WNOHANG);
        }

        // Sends the signal as given; the result is read later through wait().
        void sendSignal (int signal)    { ::kill (pid, signal); }

        /** The status that waitpid() reports once the process has ended. */
        int wait()
        {
            // Blocks until the child ends, unless a status was already cached. Returns -1 if the
            // process never started or waitpid gave no status.
            if (started() && ! status.has_value())
                collectStatus (0);

            return status.value_or (-1);
        }

        // Reads the whole file each time, so call it after wait(), when the child has finished
        // writing.
        juce::String standardOutput() const    { return outputFile.getFile().loadFileAsString(); }
        juce::String standardError() const     { return errorFile.getFile().loadFileAsString(); }

    private:
        // Returns true once the status is known. With WNOHANG, waitpid returns 0 while the child
        // still runs, which leaves status empty.
        bool collectStatus (int options)
        {
            int result = 0;
            pid_t ended;

            // A signal arriving during waitpid makes it fail with EINTR, and the call is simply
            // retried. Any other failure ends the loop with status still empty.
            while ((ended = waitpid (pid, &result, options)) < 0 && errno == EINTR) {}

            // Only a result for this child's pid is kept.
            if (ended == pid)
                status = result;

            return status.has_value();
        }

        // JUCE temporary files in the system temporary folder, not in the test's folder, so
        // filesInFolder() never sees them. Each is deleted when the process object goes.
        juce::TemporaryFile outputFile { ".txt" }, errorFile { ".txt" };
        pid_t pid = -1;
        std::optional<int> status;
    };

    // Result of one finished run. exitCode stays -1 when the process did not start or was ended by
    // a signal.
    struct CommandResult
    {
        int exitCode = -1;
        juce::String output, errors;
    };

    // Runs the command to completion with the given arguments, then returns its exit code and both
    // output streams.
    CommandResult runRender (const juce::StringArray& args)
    {
        RenderProcess process (args);

        if (! process.started())
            return {};

        const auto status = process.wait();

        CommandResult result;
        // WEXITSTATUS is only meaningful after a normal exit, so a death by signal is reported as
        // -1.
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        result.output = process.standardOutput();
        result.errors = process.standardError();
        return result;
    }

    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    // Reads a whole WAV or AIFF file into a float buffer. It throws on an unreadable file, and
    // Google Test reports the uncaught exception as a test failure.
    Audio readAudio (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

        Audio audio;
        audio.sampleRate = reader->sampleRate;
        // The buffer is sized from the reader's own channel count and length, so its shape shows
        // what the command wrote.
        audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
        return audio;
    }

    // Writes a WAV file with the given bit depth, used to build inputs that the command does not
    // make itself.
    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
    {
        // A JUCE FileOutputStream opened on an existing file writes after its old contents, so the
        // file is removed first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                             (unsigned int) samples.getNumChannels(),
                                                                             bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Ownership of the stream passes to the writer once it is created; releasing it here keeps
        // it from being deleted twice. The writer finishes the header when it is destroyed at the
        // end of the function.
        stream.release();
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    // A sine at amplitude 0.5. Channel c advances 0.03 × (c + 1) radians per sample, so every
    // channel has a different frequency and its own RMS level.
    juce::AudioBuffer<float> tone (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.03f * (float) i * (float) (channel + 1)));

        return buffer;
    }

    // Exact comparison with no tolerance: the shapes must match, and so must every float compared
    // with ==.
    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        // Compared one channel at a time, because an AudioBuffer's channels need not sit next to
        // each other in memory.
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (! std::equal (a.getReadPointer (channel), a.getReadPointer (channel) + a.getNumSamples(),
                              b.getReadPointer (channel)))
                return false;

        return true;
    }

    // Fixture shared by every test. folder holds everything a run may write, and input is a stereo
    // test signal of 0.5 s made by the command itself.
    class RenderCommand  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile returns a unique path that does not yet exist, which is then made
            // into a directory.
            folder = juce::File::createTempFile ("quivera-render");
            ASSERT_TRUE (folder.createDirectory());

            input = folder.getChildFile ("input.wav");
            // At the command's 48 kHz, 0.5 s is 24000 samples, the length that later tests expect
            // of input.
            ASSERT_EQ (runRender ({ "--make-test-signal", input.getFullPathName(), "0.5" }).exitCode, 0);
        }

        void TearDown() override
        {
            folder.deleteRecursively();
        }

        // File and folder names directly inside folder, hidden ones included, sorted
        // case-sensitively, so that two snapshots can be compared with ==.
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getFileName());
            names.sort (false);
            return names;
        }

        juce::File folder, input;
    };
}

// 1.5 s at 48000 Hz gives 72000 frames. The two channels must differ in level, so a signal copied
// from one channel to the other would fail.
TEST_F (RenderCommand, MakesAStereoTestSignalOfTheGivenLength)
{
    const auto signal = folder.getChildFile ("signal.wav");
    const auto result = runRender ({ "--make-test-signal", signal.getFullPathName(), "1.5" });
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    const auto audio = readAudio (signal);
    EXPECT_EQ (audio.sampleRate, 48000.0);
    ASSERT_EQ (audio.samples.getNumChannels(), 2);
    EXPECT_EQ (audio.samples.getNumSamples(), 72000);

    const auto peak = audio.samples.getMagnitude (0, audio.samples.getNumSamples());
    EXPECT_GT (peak, 0.1f);
    EXPECT_LT (peak, 1.0f);
    EXPECT_NE (audio.samples.getRMSLevel (0, 0, 72000), audio.samples.getRMSLevel (1, 0, 72000));
}

// Renders with every parameter set, then does the same through the bundle in this process, and
// requires identical samples.
TEST_F (RenderCommand, RendersExactlyWhatTheHostedBundleGivesWithTheSameSettings)
{
    const auto output = folder.getChildFile ("output.wav");
    const auto result = runRender ({ input.getFullPathName(), output.getFullPathName(),
                                     "--param", "SPEED_PARAM=6.5", "--param", "DEPTH_PARAM=90",
                                     "--param", "WAVEFORM_PARAM=Triangle", "--param", "SMOOTHING_PARAM=0",
                                     "--param", "PAN_SYNC_PARAM=on", "--param", "TEMPO_SYNC_PARAM=1",
                                     "--tempo", "100", "--block-size", "300" });
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    const auto in = readAudio (input);
    const auto out = readAudio (output);
    ASSERT_EQ (out.sampleRate, in.sampleRate);
    ASSERT_EQ (out.samples.getNumChannels(), 2);
    ASSERT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples());

    // The same through the bundle in this process: normalised values as a host sends them.
    auto instance = PluginHost::createInstance (PluginHost::getBundleUnderTest(), in.sampleRate, 300);
    // The test takes parameters 0 to 5 to be speed, depth, waveform, smoothing, pan sync and tempo
    // sync, in that order.
    const auto& parameters = instance->getParameters();
    // A speed of 6.5 on the knob's 0.1 to 20 range normalises to (6.5 - 0.1) / 19.9 ≈ 0.3216. A
    // depth of 90 out of 100 gives 0.9.
    parameters[0]->setValue ((6.5f - 0.1f) / 19.9f);
    parameters[1]->setValue (0.9f);
    // 0.2 must pick the same waveform choice that the command's name "Triangle" picks, or the
    // final comparison fails.
    parameters[2]->setValue (0.2f);
    parameters[3]->setValue (0.0f);
    parameters[4]->setValue (1.0f);
    parameters[5]->setValue (1.0f);

    // Reports time 0 and 100 BPM on every call, the same tempo that was passed as --tempo 100.
    struct PlayHead  : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (0);
            info.setBpm (100.0);
            return info;
        }
    } playHead;

    // The play head is set before prepareToPlay and cleared before it leaves scope, because
    // instance outlives it.
    instance->setPlayHead (&playHead);
    instance->prepareToPlay (in.sampleRate, 300);

    auto expected = in.samples;
    juce::MidiBuffer midi;

    // Blocks of 300 frames to match --block-size 300. 24000 frames make exactly 80 blocks;
    // std::min handles a shorter final block for other lengths.
    for (int start = 0; start < expected.getNumSamples(); start += 300)
    {
        const auto n = std::min (300, expected.getNumSamples() - start);
        // A view onto expected's own channel pointers from frame start, so each block is processed
        // in place and expected ends up as the whole rendering.
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, n);
        instance->processBlock (block, midi);
    }

    instance->setPlayHead (nullptr);

    EXPECT_TRUE (sameSamples (out.samples, expected));
    // Shows that the settings really changed the sound, so the equality above is not just two
    // copies of the input.
    EXPECT_FALSE (sameSamples (out.samples, in.samples));
}

// With depth 0, the output must equal the input exactly, not just closely.
TEST_F (RenderCommand, DepthZeroGivesTheInputBackSampleForSample)
{
    const auto output = folder.getChildFile ("output.wav");
    const auto result = runRender ({ input.getFullPathName(), output.getFullPathName(), "--param", "DEPTH_PARAM=0" });
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    EXPECT_TRUE (sameSamples (readAudio (output).samples, readAudio (input).samples));
}

// A one-channel input must come out as two channels, keeping its own sample rate and length, for
// pan sync both off and on.
TEST_F (RenderCommand, WidensAMonoInputToStereo)
{
    const auto mono = folder.getChildFile ("mono.wav");
    // 24000 frames at 44100 Hz in 16 bits. Later checks compare against the file as read back, not
    // against the float tone, because the command sees the quantised samples.
    writeAudio (mono, tone (1, 24000), 44100.0, 16);
    const auto monoIn = readAudio (mono);

    for (auto panSync : { "off", "on" })
    {
        SCOPED_TRACE (std::string ("pan sync ") + panSync);

        const auto output = folder.getChildFile ("output.wav");
        const auto result = runRender ({ mono.getFullPathName(), output.getFullPathName(),
                                         "--param", juce::String ("PAN_SYNC_PARAM=") + panSync });
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        const auto out = readAudio (output);
        EXPECT_EQ (out.sampleRate, 44100.0);
        ASSERT_EQ (out.samples.getNumChannels(), 2);
        ASSERT_EQ (out.samples.getNumSamples(), 24000);

        juce::AudioBuffer<float> left (1, 24000), right (1, 24000);
        left.copyFrom (0, 0, out.samples, 0, 0, 24000);
        right.copyFrom (0, 0, out.samples, 1, 0, 24000);

        // Both channels carry the modulated input: the same gain unless pan sync is on.
        EXPECT_EQ (sameSamples (left, right), panSync == std::string ("off"));
        EXPECT_FALSE (sameSamples (left, monoIn.samples));

        // Each output sample is no louder than the input sample at the same frame, which holds for
        // any gain between 0 and 1.
        for (int i = 0; i < 24000; ++i)
        {
            ASSERT_LE (std::abs (left.getSample (0, i)), std::abs (monoIn.samples.getSample (0, i))) << "sample " << i;
            ASSERT_LE (std::abs (right.getSample (0, i)), std::abs (monoIn.samples.getSample (0, i))) << "sample " << i;
        }
    }
}

// Each pair of argument lists must give bit-identical files. An empty list means the command's
// defaults.
TEST_F (RenderCommand, EquivalentArgumentsGiveTheSameFile)
{
    struct Pair { juce::StringArray a, b; const char* why; };

    const Pair pairs[] = {
        { { "--block-size", "7" }, { "--block-size", "4096" }, "the block size does not change the sound" },
        { { "--param", "WAVEFORM_PARAM=square" }, { "--param", "WAVEFORM_PARAM=4" }, "a choice by name or by index" },
        { { "--param", "PAN_SYNC_PARAM=On", "--param", "WAVEFORM_PARAM=Pulse" },
          { "--param", "PAN_SYNC_PARAM=1", "--param", "WAVEFORM_PARAM=5" }, "on and 1" },
        { { "--param", "TEMPO_SYNC_PARAM=off", "--tempo", "140" }, {}, "a tempo without tempo sync changes nothing" },
        { { "--param", "SPEED_PARAM=4.5", "--param", "DEPTH_PARAM=75" }, {}, "the defaults" },
    };

    // first.wav and second.wav are written again on every pass, which relies on the command
    // replacing an existing output.
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.why);

        const auto first = folder.getChildFile ("first.wav");
        const auto second = folder.getChildFile ("second.wav");

        auto argsA = juce::StringArray { input.getFullPathName(), first.getFullPathName() };
        auto argsB = juce::StringArray { input.getFullPathName(), second.getFullPathName() };
        argsA.addArray (pair.a);
        argsB.addArray (pair.b);

        const auto a = runRender (argsA);
        const auto b = runRender (argsB);
        ASSERT_EQ (a.exitCode, 0) << a.errors;
        ASSERT_EQ (b.exitCode, 0) << b.errors;

        EXPECT_TRUE (sameSamples (readAudio (first).samples, readAudio (second).samples));
    }
}

// A failed run must leave an existing output untouched, while a successful one replaces it.
TEST_F (RenderCommand, ReplacesAnExistingOutputOnlyWhenItSucceeds)
{
    const auto output = folder.getChildFile ("output.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier take"));

    // A speed of 99 is outside the knob's range, so the command must fail before it touches
    // output.
    const auto failed = runRender ({ input.getFullPathName(), output.getFullPathName(), "--param", "SPEED_PARAM=99" });
    EXPECT_NE (failed.exitCode, 0);
    EXPECT_EQ (output.loadFileAsString(), "an earlier take");

    const auto succeeded = runRender ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (succeeded.exitCode, 0) << succeeded.errors;
    EXPECT_EQ (readAudio (output).samples.getNumSamples(), 24000);

    // The input itself may be the output: it is read to the end before it is replaced.
    const auto original = readAudio (input).samples;
    // With depth 0, the rewritten input must equal what it held before.
    const auto inPlace = runRender ({ input.getFullPathName(), input.getFullPathName(), "--param", "DEPTH_PARAM=0" });
    ASSERT_EQ (inPlace.exitCode, 0) << inPlace.errors;
    EXPECT_TRUE (sameSamples (readAudio (input).samples, original));
}

// Every refusal must exit non-zero, write exactly one line to stderr starting with
// "quivera-render: ", and leave the folder just as it was.
TEST_F (RenderCommand, RefusesBadInputWithOneLineAndLeavesNoFileBehind)
{
    const auto text = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("this is not audio"));

    const auto threeChannels = folder.getChildFile ("three.wav");
    writeAudio (threeChannels, tone (3, 1000), 48000.0, 24);

    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    const auto in = input.getFullPathName();
    // Taken after notes.wav and three.wav exist, so those two count as expected contents and only
    // new files fail the check.
    const auto before = filesInFolder();

    // Cases cover argument counts, unreadable or unsupported inputs, unwritable or unsupported
    // outputs, and malformed or out-of-range option values, each checked by refuse().
    const std::vector<juce::StringArray> cases = {
        {},
        { in },
        { in, out, "extra.wav" },
        { folder.getChildFile ("missing.wav").getFullPathName(), out },
        { text.getFullPathName(), out },
        { threeChannels.getFullPathName(), out },
        { in, folder.getChildFile ("no/such/folder/out.wav").getFullPathName() },
        { in, folder.getFullPathName() },
        { in, out, "--bogus" },
        { in, out, "--param" },
        { in, out, "--param", "LOUDNESS_PARAM=3" },
        { in, out, "--param", "SPEED_PARAM" },
        { in, out, "--param", "SPEED_PARAM=" },
        { in, out, "--param", "SPEED_PARAM=25" },
        { in, out, "--param", "SPEED_PARAM=0.05" },
        { in, out, "--param", "SPEED_PARAM=fast" },
        { in, out, "--param", "SPEED_PARAM=4.5x" },
        { in, out, "--param", "SPEED_PARAM=nan" },
        { in, out, "--param", "SPEED_PARAM=0x10" },
        { in, out, "--param", "SPEED_PARAM= 4" },
        { in, out, "--param", "DEPTH_PARAM=-1" },
        { in, out, "--param", "DEPTH_PARAM=100.5" },
        { in, out, "--param", "SMOOTHING_PARAM=1e3" },
        { in, out, "--param", "WAVEFORM_PARAM=6" },
        { in, out, "--param", "WAVEFORM_PARAM=-1" },
        { in, out, "--param", "WAVEFORM_PARAM=2.5" },
        { in, out, "--param", "WAVEFORM_PARAM=Sawtooth" },
        { in, out, "--param", "PAN_SYNC_PARAM=maybe" },
        { in, out, "--param", "TEMPO_SYNC_PARAM=2" },
        { in, out, "--tempo" },
        { in, out, "--tempo", "fast" },
        { in, out, "--tempo", "0" },
        { in, out, "--tempo", "-120" },
        { in, out, "--tempo", "1e6" },
        { in, out, "--block-size", "0" },
        { in, out, "--block-size", "-64" },
        { in, out, "--block-size", "1.5" },
        { in, out, "--block-size", "lots" },
        { in, out, "--block-size", "100000000" },
        { in, out, "--plugin", folder.getChildFile ("Nothing.vst3").getFullPathName() },
        { in, out, "--plugin", text.getFullPathName() },
        { in, out, "--plugin", folder.getFullPathName() },
        { "--make-test-signal" },
        { "--make-test-signal", out, "0" },
        { "--make-test-signal", out, "-1" },
        { "--make-test-signal", out, "long" },
        { "--make-test-signal", out, "601" },
        { "--make-test-signal", out, "1", "2" },
        { "--make-test-signal", folder.getChildFile ("no/such/folder/signal.wav").getFullPathName() },
        { in, folder.getChildFile ("out.mp3").getFullPathName() },
        { in, folder.getChildFile ("out.wav.txt").getFullPathName() },
        { "--make-test-signal", folder.getChildFile ("signal.ogg").getFullPathName() },
    };

    // Where the reason is easy to get wrong, the line must give the right one.
    const std::pair<juce::StringArray, const char*> reasons[] = {
        { { folder.getFullPathName(), out }, "is a folder" },
        { { in, folder.getChildFile ("out.flac").getFullPathName() }, "cannot write a .flac file" },
    };

    // Runs one refused command and returns its stderr, so that callers can check what it says.
    const auto refuse = [&] (const juce::StringArray& args)
    {
        const auto label = "quivera-render " + args.joinIntoString (" ");
        const auto result = runRender (args);

        EXPECT_NE (result.exitCode, 0) << label;
        // The label and stderr go into each failure message, so a failing case can be found among
        // many.
        EXPECT_TRUE (result.errors.startsWith ("quivera-render: ")) << label << "\nstderr: " << result.errors;
        EXPECT_TRUE (result.errors.endsWithChar ('\n')) << label << "\nstderr: " << result.errors;
        // trimEnd strips the single final newline; any newline still left means the message took
        // more than one line.
        EXPECT_EQ (result.errors.trimEnd().indexOfChar ('\n'), -1) << label << "\nstderr: " << result.errors;

        // Nothing written, not even a hidden temporary file.
        EXPECT_EQ (filesInFolder(), before) << label;
        return result.errors;
    };

    for (const auto& args : cases)
        refuse (args);

    // These cases must also name the right reason in their one line.
    for (const auto& [args, reason] : reasons)
        EXPECT_TRUE (refuse (args).contains (reason)) << "quivera-render " << args.joinIntoString (" ");
}

// An output ending in .aiff or .aif, in either case, must be written as 24-bit integer AIFF. Its
// samples must match a WAV rendering of the same input.
TEST_F (RenderCommand, WritesAiffWhenTheOutputIsNamedSo)
{
    const auto wav = folder.getChildFile ("output.wav");
    const auto wavResult = runRender ({ input.getFullPathName(), wav.getFullPathName() });
    ASSERT_EQ (wavResult.exitCode, 0) << wavResult.errors;
    const auto expected = readAudio (wav);

    for (auto name : { "output.aiff", "OUTPUT.AIF" })
    {
        SCOPED_TRACE (name);

        const auto aiff = folder.getChildFile (name);
        const auto result = runRender ({ input.getFullPathName(), aiff.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        juce::MemoryBlock header;
        // The first 12 bytes of an AIFF file are "FORM", a four-byte size, then "AIFF".
        aiff.createInputStream()->readIntoMemoryBlock (header, 12);
        const std::string chunks (static_cast<const char*> (header.getData()), header.getSize());
        EXPECT_EQ (chunks.substr (0, 4), "FORM");
        EXPECT_EQ (chunks.substr (8, 4), "AIFF");

        juce::AiffAudioFormat format;
        // The reader takes ownership of the stream and deletes it, whether or not a reader is
        // created.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (aiff.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        // Checks the stored format directly, since readAudio converts everything to float.
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);

        // The same sound as the WAV rendering, to within one step of 24 bits.
        const auto out = readAudio (aiff);
        EXPECT_EQ (out.sampleRate, expected.sampleRate);
        ASSERT_EQ (out.samples.getNumChannels(), 2);
        ASSERT_EQ (out.samples.getNumSamples(), expected.samples.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < out.samples.getNumSamples(); ++i)
                ASSERT_NEAR (out.samples.getSample (channel, i), expected.samples.getSample (channel, i), 1.0 / (1 << 23))
                    << "channel " << channel << ", sample " << i;
    }
}

TEST_F (RenderCommand, ReportsTheSpeedThatTempoSyncPlays)
{
    // A steady level, so that the tremolo's gain can be read off the output; long enough
    // for three cycles of the slowest case.
    constexpr double sampleRate = 8000.0;
    const auto steady = folder.getChildFile ("steady.wav");
    // 26 s at 8000 Hz is 208000 frames of a constant 0.5 in one channel.
    juce::AudioBuffer<float> level (1, (int) (26 * sampleRate));
    juce::FloatVectorOperations::fill (level.getWritePointer (0), 0.5f, level.getNumSamples());
    writeAudio (steady, level, sampleRate, 16);

    struct Case
    {
        const char* speed;
        const char* tempo;
        const char* division;
        const char* why;
    };

    // Each case gives the knob speed and tempo, the division that the command's report must name,
    // and a reason shown if it fails.
    const Case cases[] = {
        { "4.5", "120", "1/8", "halfway between 1/8 (4 Hz) and 1/8Q (5 Hz): the earlier division wins" },
        { "8", "140", "1/8T", "a triplet, 7.000007 Hz" },
        { "3", "120", "1/4T", "a triplet just below the knob, 2.9999986 Hz" },
        { "0.1", "120", "1/1", "the slowest division, faster than the knob" },
        { "20", "120", "1/32Q", "the fastest division" },
        { "0.1", "20", "1/1", "0.083 Hz, below the knob's range" },
        // The knob's 19.3 is the float one step above 19.3; at this tempo that step puts it
        // nearer 1/4T (21.05 Hz) than 1/4Q (17.54 Hz), where the float nearest 19.3 would go.
        { "19.3", "842.1820346582", "1/4T", "one float step of the knob decides" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.speed) + " Hz at " + c.tempo + " BPM: " + c.why);

        const auto output = folder.getChildFile ("output.wav");
        const auto result = runRender ({ steady.getFullPathName(), output.getFullPathName(),
                                         "--param", juce::String ("SPEED_PARAM=") + c.speed,
                                         "--param", "TEMPO_SYNC_PARAM=on", "--tempo", c.tempo,
                                         "--param", "WAVEFORM_PARAM=Sine", "--param", "DEPTH_PARAM=100",
                                         "--param", "SMOOTHING_PARAM=0" });
        ASSERT_EQ (result.exitCode, 0) << result.errors;

        // "Settings: Speed <rate> Hz (<division> at <tempo> BPM; knob <speed> Hz), ..."
        const auto settings = result.output.fromFirstOccurrenceOf ("Settings: Speed ", false, false);
        // Reads the number that follows "Settings: Speed ", up to " Hz (". getDoubleValue returns
        // 0 when the text is missing, which the ASSERT_GT below catches.
        const auto reported = settings.upToFirstOccurrenceOf (" Hz (", false, false).getDoubleValue();
        EXPECT_TRUE (settings.contains (juce::String (" Hz (") + c.division + " at ")) << result.output;
        EXPECT_TRUE (settings.contains (juce::String ("; knob ") + c.speed)) << result.output;
        ASSERT_GT (reported, 0.0) << result.output;

        // The rate that the output plays: the sine rises through 0, and the gain
        // (1 - sine) / 2 falls through one half, once at the start of every cycle.
        const auto out = readAudio (output);
        std::vector<int> cycleStarts;

        // With the input at 0.5, a gain of one half gives 0.25. Each downward crossing of 0.25
        // marks the start of a new cycle.
        for (int i = 1; i < out.samples.getNumSamples(); ++i)
            if (out.samples.getSample (0, i - 1) >= 0.25f && out.samples.getSample (0, i) < 0.25f)
                cycleStarts.push_back (i);

        // At least three cycle starts are needed, so the measured span covers at least two whole
        // cycles.
        ASSERT_GE (cycleStarts.size(), 3u);
        // For example, a rate of 4 Hz puts starts 2000 frames apart; three of them span 4000
        // frames, so (3 - 1) × 8000 / 4000 = 4 Hz.
        const auto played = (double) (cycleStarts.size() - 1) * sampleRate / (double) (cycleStarts.back() - cycleStarts.front());

        // Neighbouring divisions are at least a fifth apart; the report rounds to 0.001 Hz.
        EXPECT_NEAR (played, reported, 0.01 * reported) << result.output;
    }
}

// With tempo sync on but no --tempo, the knob's rate is used and a third line of output says why.
// Passing a tempo leaves two lines.
TEST_F (RenderCommand, SaysWhenTempoSyncHasNoTempoToFollow)
{
    const auto output = folder.getChildFile ("output.wav");
    const auto withoutTempo = runRender ({ input.getFullPathName(), output.getFullPathName(), "--param", "TEMPO_SYNC_PARAM=on" });
    ASSERT_EQ (withoutTempo.exitCode, 0) << withoutTempo.errors;

    // trimEnd removes the final newline, so fromLines does not count an empty last line.
    const auto lines = juce::StringArray::fromLines (withoutTempo.output.trimEnd());
    ASSERT_EQ (lines.size(), 3) << withoutTempo.output;
    // 4.5 Hz is the knob's default speed, as the EquivalentArgumentsGiveTheSameFile test also
    // relies on.
    EXPECT_TRUE (lines[1].startsWith ("Settings: Speed 4.5 Hz, ")) << withoutTempo.output;
    EXPECT_TRUE (lines[2].contains ("without --tempo")) << withoutTempo.output;
    EXPECT_TRUE (lines[2].contains ("knob's")) << withoutTempo.output;

    const auto withTempo = runRender ({ input.getFullPathName(), output.getFullPathName(),
                                        "--param", "TEMPO_SYNC_PARAM=on", "--tempo", "120" });
    ASSERT_EQ (withTempo.exitCode, 0) << withTempo.errors;
    EXPECT_EQ (juce::StringArray::fromLines (withTempo.output.trimEnd()).size(), 2) << withTempo.output;
}

// By default, stderr stays empty. With --verbose, the plug-in's own log lines appear on stderr,
// while stdout keeps the same text from its second line on.
TEST_F (RenderCommand, KeepsThePluginsLogLinesOutUnlessAskedFor)
{
    const auto output = folder.getChildFile ("output.wav");

    const auto quiet = runRender ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (quiet.exitCode, 0) << quiet.errors;
    EXPECT_EQ (quiet.errors, "");
    EXPECT_TRUE (quiet.output.startsWith ("Rendered ")) << quiet.output;

    const auto verbose = runRender ({ input.getFullPathName(), output.getFullPathName(), "--verbose" });
    ASSERT_EQ (verbose.exitCode, 0) << verbose.errors;
    EXPECT_TRUE (verbose.errors.contains ("[PresetManager] Factory presets initialized: 10")) << verbose.errors;
    // Only the text after the first newline is compared; the first line of stdout is left out.
    EXPECT_EQ (verbose.output.fromFirstOccurrenceOf ("\n", false, false),
               quiet.output.fromFirstOccurrenceOf ("\n", false, false));
}

// SIGINT or SIGTERM during a render must end the command by that signal, leaving neither the
// output nor any hidden temporary file.
TEST_F (RenderCommand, LeavesNoFileBehindWhenStoppedBySignal)
{
    // Half an hour at 8 kHz, rendered one sample per block: many seconds of work, so the
    // signal is sure to come in the middle of it.
    const auto longInput = folder.getChildFile ("long.wav");
    {
        // The writer is created in its own scope, so it is destroyed and its header finished
        // before the command reads the file.
        auto stream = longInput.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 8000.0, 1, 8, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();

        const auto second = tone (1, 8000);
        // 30 × 60 one-second writes make 1800 s, 14.4 million frames in 8-bit mono.
        for (int i = 0; i < 30 * 60; ++i)
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples()));
    }

    const auto output = folder.getChildFile ("output.wav");
    // The long input is already in this snapshot, so only files the render leaves behind fail the
    // check.
    const auto before = filesInFolder();

    for (auto signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (strsignal (signal));

        // A block size of 1 makes the render slow enough for the test to catch it in the middle.
        RenderProcess render ({ longInput.getFullPathName(), output.getFullPathName(), "--block-size", "1" });
        ASSERT_TRUE (render.started());

        // Wait until audio is going into the hidden temporary file.
        const auto writing = [&]
        {
            // Looks for a file named .output_temp in the folder that has grown past 64 KiB.
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".output_temp*"))
                if (entry.getFileSize() > 65536)
                    return true;

            return false;
        };

        // Polls every 5 ms. The loop stops on its own if the command exits early or two minutes go
        // by, so a broken command cannot hang the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);

        while (! writing() && render.isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        ASSERT_TRUE (writing()) << filesInFolder().joinIntoString (", ") << "\n" << render.standardError();

        // The signal is sent only once audio is being written, so the command must clean up a file
        // that really exists.
        render.sendSignal (signal);
        const auto status = render.wait();

        // Because the spawn set SIGINT and SIGTERM to their default actions, the command is
        // expected to end by the signal itself rather than by a normal exit.
        EXPECT_TRUE (WIFSIGNALED (status)) << "status " << status;
        EXPECT_EQ (WTERMSIG (status), signal);
        EXPECT_EQ (filesInFolder(), before);
        EXPECT_FALSE (output.exists());
    }
}

// --help must succeed and name both the test-signal option and a parameter on stdout.
TEST_F (RenderCommand, ExplainsItselfOnRequest)
{
    const auto result = runRender ({ "--help" });

    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("--make-test-signal")) << result.output;
    EXPECT_TRUE (result.output.contains ("SPEED_PARAM")) << result.output;
}
