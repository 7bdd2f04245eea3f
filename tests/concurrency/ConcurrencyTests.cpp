#include "common/ProcessorTestAccess.h"
#include "common/TemporaryHome.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

/*  The plug-in as a host drives it: the audio thread processes block after block while
    the host's message thread saves and restores the state and the page loads, saves and
    deletes presets, and automation moves parameters from threads of its own. Preset and
    state work all happens on the one message thread (this test's main thread, where the
    message manager lives), as it does in a host; only the audio thread and the
    automation run beside it. Meant to run under ThreadSanitizer as well, where any data
    race ends the run with a report.

    QUIVERA_CONCURRENCY_SECONDS sets how long it runs (3 s by default).
*/
namespace
{
    using Processor = BrenvikTremoloAudioProcessor;
    using Access = BrenvikTremoloAudioProcessorTestAccess;
    using Clock = std::chrono::steady_clock;

    const char* const parameterIds[] = { ParameterIds::SPEED_PARAM, ParameterIds::DEPTH_PARAM,
                                         ParameterIds::WAVEFORM_PARAM, ParameterIds::SMOOTHING_PARAM,
                                         ParameterIds::PAN_SYNC_PARAM, ParameterIds::TEMPO_SYNC_PARAM };

    std::chrono::milliseconds runTime()
    {
        const auto seconds = juce::SystemStats::getEnvironmentVariable ("QUIVERA_CONCURRENCY_SECONDS", "3").getDoubleValue();
        return std::chrono::milliseconds ((int) (juce::jlimit (0.1, 3600.0, seconds) * 1000.0));
    }

    /** The preset library logs every operation; thousands of lines would drown the output. */
    struct SilentLogger  : public juce::Logger
    {
        SilentLogger()            { juce::Logger::setCurrentLogger (this); }
        ~SilentLogger() override  { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String&) override {}
    };

    /** The host's transport, as the audio thread sees it: a tempo that the host changes,
        and now and then no tempo at all. Only the audio thread touches it.
    */
    struct HostPlayHead  : public juce::AudioPlayHead
    {
        double bpm = 120.0;
        bool hasTempo = true;
        juce::int64 time = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (time);
            info.setIsPlaying (true);

            if (hasTempo)
                info.setBpm (bpm);

            return info;
        }
    };

    /** The first failure that a thread other than the test's own found; reported at the end. */
    class FailureRecord
    {
    public:
        void add (const std::string& what)
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (count++ == 0)
                first = what;
        }

        int getCount() const             { const std::lock_guard<std::mutex> lock (mutex); return count; }
        std::string getFirst() const     { const std::lock_guard<std::mutex> lock (mutex); return first; }

    private:
        mutable std::mutex mutex;
        int count = 0;
        std::string first;
    };

    /** The whole file, read through one open handle: one version of it, whatever renames happen meanwhile.
        Empty when the file cannot be opened (it was deleted or replaced between listing and opening).
    */
    std::optional<std::string> readWhole (const juce::File& file)
    {
        std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);

        if (! in.is_open())
            return std::nullopt;

        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    bool isJsonObject (const std::string& bytes)
    {
        return juce::JSON::parse (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())).getDynamicObject() != nullptr;
    }

    /** Preset files a user or host could see: the hidden temporary files of a save in
        progress are the one thing that may be half-written, by design.
    */
    juce::Array<juce::File> visiblePresetFiles (const juce::File& folder)
    {
        juce::Array<juce::File> files;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
            if (! file.getFileName().startsWithChar ('.'))
                files.add (file);

        return files;
    }
}

TEST (Concurrency, AudioRunsBesideAutomationPresetsAndStateWithoutRacesOrTornFiles)
{
    TemporaryHome home;
    SilentLogger silence;

    auto processor = std::make_unique<Processor>();
    constexpr int maximumBlockSize = 512;
    processor->prepareToPlay (48000.0, maximumBlockSize);

    HostPlayHead playHead;
    processor->setPlayHead (&playHead);

    const auto presetFolder = home.getPresetFolder();
    const juce::File folders[] = { presetFolder.getChildFile ("Factory"), presetFolder.getChildFile ("User") };

    FailureRecord failures;
    std::atomic<bool> stop { false };
    std::atomic<long> blocksProcessed { 0 }, parameterChanges { 0 }, filesRead { 0 };

    //==============================================================================
    // The audio thread: blocks of changing sizes, a known signal in, and every sample
    // out checked against the gain law: a gain between 0 (full depth) and 1.
    std::thread audio ([&]
    {
        Access access (*processor);
        juce::AudioBuffer<float> buffer (2, maximumBlockSize);
        juce::MidiBuffer midi;
        std::mt19937 random (1);
        const double tempos[] = { 120.0, 140.0, 60.0, 20.0, 300.0, 0.0, 999.0 };

        while (! stop.load())
        {
            const auto numSamples = std::uniform_int_distribution<int> (1, maximumBlockSize) (random);
            buffer.setSize (2, numSamples, false, false, true);

            for (int i = 0; i < numSamples; ++i)
            {
                buffer.setSample (0, i, 1.0f);
                buffer.setSample (1, i, -0.5f);
            }

            if (blocksProcessed % 16 == 0)
            {
                playHead.bpm = tempos[(size_t) (blocksProcessed / 16) % std::size (tempos)];
                playHead.hasTempo = (blocksProcessed / 16) % 5 != 4;
            }

            processor->processBlock (buffer, midi);
            playHead.time += numSamples;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto left = buffer.getSample (0, i);
                const auto right = buffer.getSample (1, i);

                if (! (std::isfinite (left) && std::isfinite (right)
                        && left >= -1.0e-6f && left <= 1.0f + 1.0e-6f
                        && right <= 1.0e-6f && right >= -0.5f - 1.0e-6f))
                {
                    failures.add ("block " + std::to_string (blocksProcessed.load()) + ", sample " + std::to_string (i)
                                  + ": the gain law gives 0 to 1 times the input, but 1 and -0.5 became "
                                  + std::to_string (left) + " and " + std::to_string (right));
                    break;
                }
            }

            const auto phase = access.lfoPhase();

            if (! (phase >= 0.0f && phase < 1.0f))
                failures.add ("the oscillator's phase left its cycle: " + std::to_string (phase));

            ++blocksProcessed;
        }
    });

    //==============================================================================
    // Host automation from two threads, tempo sync and pan sync switching among the rest.
    std::vector<std::thread> automation;

    for (unsigned seed = 2; seed < 4; ++seed)
    {
        automation.emplace_back ([&, seed]
        {
            std::mt19937 random (seed);
            std::uniform_int_distribution<size_t> whichParameter (0, std::size (parameterIds) - 1);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);

            while (! stop.load())
            {
                const auto* id = parameterIds[whichParameter (random)];
                processor->apvts.getParameter (id)->setValueNotifyingHost (value (random));
                ++parameterChanges;
                std::this_thread::yield();
            }
        });
    }

    //==============================================================================
    // Something else on the computer reading the preset files all the while: it must
    // never find one half-written.
    std::thread reader ([&]
    {
        while (! stop.load())
        {
            for (const auto& folder : folders)
            {
                for (const auto& file : visiblePresetFiles (folder))
                {
                    const auto bytes = readWhole (file);

                    if (! bytes.has_value())
                        continue;       // deleted or replaced after the listing: not a torn file

                    ++filesRead;

                    if (! isJsonObject (*bytes))
                        failures.add ("read a torn preset file " + file.getFullPathName().toStdString()
                                      + " (" + std::to_string (bytes->size()) + " bytes): " + bytes->substr (0, 200));
                }
            }
        }
    });

    //==============================================================================
    // The message thread: the page's preset operations and the host's state calls, one
    // after another, as they come in a host. Now and then another instance of the
    // plug-in is made, which writes the factory presets again.
    std::mt19937 random (4);
    const char* const names[] = { "Take 1", "Take 2", "Take 3", "Default", "Glitch", "Wide Stereo", "Gone" };
    std::uniform_int_distribution<size_t> whichName (0, std::size (names) - 1);
    std::vector<juce::MemoryBlock> savedStates;
    long messageOperations = 0;

    const auto deadline = Clock::now() + runTime();

    while (Clock::now() < deadline || messageOperations < 20)
    {
        const juce::String name (names[whichName (random)]);

        switch (std::uniform_int_distribution<int> (0, 9) (random))
        {
            case 0:  processor->presetManager.savePreset (name); break;
            case 1:  processor->presetManager.loadPreset (name); break;
            case 2:  processor->presetManager.deletePreset (name); break;
            case 3:  processor->presetManager.getNextPresetName(); break;
            case 4:  processor->presetManager.getPresetList(); break;

            case 5:
            case 6:
            {
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                savedStates.push_back (state);
                break;
            }

            case 7:
            case 8:
                if (! savedStates.empty())
                {
                    const auto& state = savedStates[std::uniform_int_distribution<size_t> (0, savedStates.size() - 1) (random)];
                    processor->setStateInformation (state.getData(), (int) state.getSize());
                }
                break;

            default:
                if (messageOperations % 10 == 9)
                {
                    const Processor anotherInstance;
                }
                else
                {
                    processor->presetManager.loadPreset ("Synced Sidechain");
                }
                break;
        }

        ++messageOperations;
    }

    stop = true;
    audio.join();
    reader.join();

    for (auto& thread : automation)
        thread.join();

    processor->setPlayHead (nullptr);

    //==============================================================================
    EXPECT_EQ (failures.getCount(), 0) << "first of " << failures.getCount() << " failures: " << failures.getFirst();

    // The run did real work on every thread.
    EXPECT_GT (blocksProcessed.load(), 10);
    EXPECT_GT (parameterChanges.load(), 10);
    EXPECT_GT (filesRead.load(), 10);
    EXPECT_GE (messageOperations, 20);

    // Every file left in the preset folders, hidden ones included, is a whole preset.
    for (const auto& folder : folders)
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        {
            const auto bytes = readWhole (file);
            ASSERT_TRUE (bytes.has_value()) << file.getFullPathName();
            EXPECT_TRUE (isJsonObject (*bytes)) << file.getFullPathName() << " holds: " << bytes->substr (0, 200);
        }

    EXPECT_EQ (visiblePresetFiles (folders[0]).size(), 10) << "the ten factory presets";

    // The state the run ended with saves and restores into a new instance unchanged.
    juce::MemoryBlock finalState;
    processor->getStateInformation (finalState);

    Processor restored;
    restored.setStateInformation (finalState.getData(), (int) finalState.getSize());

    juce::MemoryBlock restoredState;
    restored.getStateInformation (restoredState);
    EXPECT_TRUE (restoredState == finalState);
}
