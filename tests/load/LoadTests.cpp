#include "host/PluginHost.h"
#include "load/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>

/*  Many instances of the built bundle in one host process, through JUCE's VST3 hosting:
    a project of 64 tracks that all play at once, and 200 instances made one after another.
    Memory is read from the C allocator's own count of bytes in use (the resident size is
    printed beside it; it keeps freed pages and says little), once the process has settled
    after a first round that loads everything that stays loaded for good.
*/
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** The smallest block that glibc's allocator hands out, in bytes, on 64-bit systems. */
    constexpr long long smallestBlock = 16;

    struct TempoPlayHead  : public juce::AudioPlayHead
    {
        double bpm = 120.0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            return info;
        }
    };

    /** A track: one instance with a setting of its own, and the host's tempo. */
    struct Track
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        TempoPlayHead playHead;
    };

    /** Gives track number i its own setting (normalised, host order), so that the tracks
        between them run every waveform with and without pan and tempo sync.
    */
    void applySetting (juce::AudioPluginInstance& instance, int i)
    {
        const auto& parameters = instance.getParameters();
        const float setting[] = { (float) (i % 10) / 10.0f, 0.5f + (float) (i % 5) / 10.0f, (float) (i % 6) / 5.0f,
                                  (float) (i % 4) / 4.0f, (float) ((i / 6) % 2), (float) ((i / 12) % 2) };

        for (int p = 0; p < 6; ++p)
            parameters[p]->setValueNotifyingHost (setting[p]);
    }

    /** One block through the instance, a signal in and the gain law checked on the way out. */
    ::testing::AssertionResult playBlock (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockIndex)
    {
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, channel == 0 ? 0.5f : -0.25f);

        instance.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto in = channel == 0 ? 0.5f : -0.25f;
                const auto out = buffer.getSample (channel, i);

                if (! (std::isfinite (out) && out * in >= -1.0e-7f && std::abs (out) <= std::abs (in) + 1.0e-6f))
                    return ::testing::AssertionFailure() << "block " << blockIndex << ", channel " << channel
                                                         << ", sample " << i << ": " << in << " became " << out;
            }

        return ::testing::AssertionSuccess();
    }

    /** Opens a project of the given number of tracks, plays the given number of blocks on
        every track, saves every track's state and restores it into its neighbour, then closes
        the project. Answers the bytes in use while the project was open.
    */
    long long playProject (int numTracks, int numBlocks)
    {
        std::vector<std::unique_ptr<Track>> tracks;

        for (int i = 0; i < numTracks; ++i)
        {
            auto track = std::make_unique<Track>();
            track->instance = PluginHost::createInstance (PluginHost::getBundleUnderTest(), sampleRate, blockSize);
            track->playHead.bpm = 60.0 + 10.0 * (i % 12);

            // Every instance heals the factory presets where they differ; not one may leave them otherwise.
            const auto problem = HostProcess::factoryFilesProblem();
            EXPECT_TRUE (problem.isEmpty()) << "after making instance " << i << ": " << problem;

            applySetting (*track->instance, i);
            track->instance->setPlayHead (&track->playHead);
            track->instance->prepareToPlay (sampleRate, blockSize);
            tracks.push_back (std::move (track));
        }

        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < numBlocks; ++block)
        {
            for (auto& track : tracks)
            {
                const auto played = playBlock (*track->instance, buffer, block);
                EXPECT_TRUE (played);

                if (! played)
                    break;
            }

            if (block % 16 == 0)
                HostProcess::dispatchPendingMessages();
        }

        // Saving the project, and opening a copy of each track's state in its neighbour.
        std::vector<juce::MemoryBlock> states (tracks.size());

        for (size_t i = 0; i < tracks.size(); ++i)
            tracks[i]->instance->getStateInformation (states[i]);

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const auto& state = states[(i + 1) % states.size()];
            tracks[i]->instance->setStateInformation (state.getData(), (int) state.getSize());
        }

        HostProcess::dispatchPendingMessages();
        const auto bytesWhileOpen = HostProcess::heapInUse();

        for (auto& track : tracks)
        {
            track->instance->releaseResources();
            track->instance->setPlayHead (nullptr);
        }

        // Closed in another order than opened, as a host may.
        for (size_t i = 0; i < tracks.size(); i += 2)
            tracks[i].reset();

        tracks.clear();
        HostProcess::dispatchPendingMessages();
        return bytesWhileOpen;
    }

    std::string megabytes (long long bytes)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f MB", (double) bytes / (1024.0 * 1024.0));
        return text;
    }
}

TEST (Load, SixtyFourTracksPlayTogetherAndGiveBackTheirMemory)
{
    constexpr int numTracks = 64;

    // The first project brings in what stays for good once the module has been loaded.
    playProject (numTracks, 8);

    const auto heapBefore = HostProcess::heapInUse();
    const auto residentBefore = HostProcess::residentBytes();

    const auto heapWhileOpen = playProject (numTracks, 32);

    const auto heapAfter = HostProcess::heapInUse();
    const auto residentAfter = HostProcess::residentBytes();
    const auto perInstance = (heapWhileOpen - heapBefore) / numTracks;

    std::printf ("heap in use: %s before, %s with %d tracks open (%s per instance), %s after closing\n"
                 "resident: %s before, %s after closing\n",
                 megabytes (heapBefore).c_str(), megabytes (heapWhileOpen).c_str(), numTracks,
                 megabytes (perInstance).c_str(), megabytes (heapAfter).c_str(),
                 megabytes (residentBefore).c_str(), megabytes (residentAfter).c_str());

    // With the allocator's per-thread cache off (LoadTestMain.cpp) the count is exact: a
    // leak of even one block per instance leaves at least 16 bytes (the smallest block)
    // per instance behind. Growth below that is a container of the host's that grew once.
    EXPECT_GT (perInstance, 4096) << "an open instance must show in the heap, or the measurement means nothing";
    EXPECT_LT (heapAfter - heapBefore, (long long) numTracks * smallestBlock)
        << "closing the project kept " << (heapAfter - heapBefore) << " bytes";
}

TEST (Load, TwoHundredInstancesOneAfterAnotherLeaveTheMemoryWhereItWas)
{
    const auto makePlayAndDrop = [] (int i)
    {
        auto instance = PluginHost::createInstance (PluginHost::getBundleUnderTest(), sampleRate, blockSize);

        const auto problem = HostProcess::factoryFilesProblem();
        EXPECT_TRUE (problem.isEmpty()) << "after making instance " << i << ": " << problem;

        applySetting (*instance, i);
        instance->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < 4; ++block)
            EXPECT_TRUE (playBlock (*instance, buffer, block));

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        instance->setStateInformation (state.getData(), (int) state.getSize());
        instance->releaseResources();
        instance.reset();

        HostProcess::dispatchPendingMessages();
    };

    // As in a session where one track's plug-in is removed and put back, again and again;
    // the first rounds load what stays for good.
    for (int i = 0; i < 20; ++i)
        makePlayAndDrop (i);

    const auto heapBefore = HostProcess::heapInUse();
    const auto residentBefore = HostProcess::residentBytes();

    constexpr int numInstances = 200;

    for (int i = 0; i < numInstances; ++i)
        makePlayAndDrop (i);

    const auto heapAfter = HostProcess::heapInUse();
    const auto residentAfter = HostProcess::residentBytes();

    std::printf ("heap in use: %s before, %s after %d more instances (%lld bytes per instance)\n"
                 "resident: %s before, %s after\n",
                 megabytes (heapBefore).c_str(), megabytes (heapAfter).c_str(), numInstances,
                 (heapAfter - heapBefore) / numInstances,
                 megabytes (residentBefore).c_str(), megabytes (residentAfter).c_str());

    // The module is loaded and unloaded with every instance here, so a leak of anything
    // made per instance or per load adds up over 200 rounds: as above, less than one
    // smallest block per instance may stay.
    EXPECT_LT (heapAfter - heapBefore, (long long) numInstances * smallestBlock)
        << "200 instances kept " << (heapAfter - heapBefore) << " bytes";
}
