/*
 * Checks that the processor's audio callbacks and prepareToPlay make no heap allocation, free or
 * lock call on the calling thread, using RealtimeGuard's counters. A self-test first shows that
 * the counters catch new and delete, the C allocator behind HeapBlock and mutex locking, and that
 * they ignore another thread. The main test then sweeps every layout, waveform, pan-sync and
 * tempo-sync combination over several blocks. Each engine and buffer is built outside the counted
 * scope, so only the processing call itself is measured.
 */
#include "EngineTestSupport.h"
#include "RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace EngineTest;

namespace
{
    // bufferChannels is the larger of the input and output channel counts; for example, stereo in
    // with four out gives 4.
    struct Layout
    {
        const char* name;
        juce::AudioChannelSet input, output;
        int bufferChannels;
    };

    const Layout layouts[] = {
        { "mono in, stereo out", juce::AudioChannelSet::mono(),         juce::AudioChannelSet::stereo(),       2 },
        { "stereo",              juce::AudioChannelSet::stereo(),       juce::AudioChannelSet::stereo(),       2 },
        { "four channels",       juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), 4 },
        { "mono",                juce::AudioChannelSet::mono(),         juce::AudioChannelSet::mono(),         1 },
        { "stereo in, four out", juce::AudioChannelSet::stereo(),       juce::AudioChannelSet::quadraphonic(), 4 },
    };

    // A write through a volatile pointer cannot be dropped, so the new and delete around it must
    // really happen.
    void* volatile escape = nullptr;    // keeps the compiler from eliding the self-test's allocations
}

TEST (Realtime, TheCountersSeeAllocationsFreesAndLocksOnThisThread)
{
    {
        RealtimeGuard::Scope scope;
        auto* p = new int (3);
        escape = p;
        delete p;
        const auto counts = scope.finish();
        EXPECT_EQ (counts.allocations, 1);
        EXPECT_EQ (counts.frees, 1);
    }

    {
        RealtimeGuard::Scope scope;
        // The test expects at least one allocation rather than exactly one, which leaves room for
        // more than one counted call inside HeapBlock.
        juce::HeapBlock<float> block (256);     // the C allocator, as AudioBuffer uses it
        escape = block.get();
        EXPECT_GE (scope.finish().allocations, 1);
    }

    {
        std::mutex mutex;
        juce::CriticalSection section;
        // The mutex and the critical section are built before the scope, so their construction is
        // not counted. The lock() call and the ScopedLock give one lock each, and unlock is not
        // wrapped, hence 2.
        RealtimeGuard::Scope scope;
        mutex.lock();
        mutex.unlock();
        const juce::ScopedLock lock (section);
        EXPECT_EQ (scope.finish().locks, 2);
    }

    // Another thread's allocations are not counted (the thread is started and joined
    // outside the scope, since starting one allocates on this thread).
    std::atomic<int> stage { 0 };
    // The thread is created before the scope and spins until stage leaves 0, so its allocation
    // happens while this thread's scope is open.
    std::thread other ([&stage]
    {
        while (stage.load() == 0) {}
        escape = new int (4);
        delete static_cast<int*> (escape);
        stage = 2;
    });

    RealtimeGuard::Scope scope;
    stage = 1;
    // A busy-wait keeps this thread away from the counted wait and lock functions while it waits.
    while (stage.load() != 2) {}
    const auto counts = scope.finish();
    // The join comes after finish(), so nothing it does is counted.
    other.join();

    EXPECT_TRUE (counts.isClean());
}

TEST (Realtime, ProcessBlockNeitherAllocatesNorLocksInAnyModeOrLayout)
{
    PlayHeadFixture playHead;
    playHead.bpm = 128.0;

    for (const auto& layout : layouts)
    {
        for (int waveform = 0; waveform < 6; ++waveform)
        {
            for (auto panSync : { false, true })
            {
                for (auto tempoSync : { false, true })
                {
                    const auto label = std::string (layout.name) + ", " + waveformName (waveform)
                                     + (panSync ? ", pan sync" : "") + (tempoSync ? ", tempo sync" : "");

                    EngineUnderTest engine (48000.0, 1024);
                    engine.setLayout (layout.input, layout.output);
                    // With tempo sync off the processor gets no play head, so the tempo lookup
                    // runs only in the synced combinations.
                    engine.processor.setPlayHead (tempoSync ? &playHead : nullptr);

                    Settings s;
                    s.waveform = waveform;
                    s.panSync = panSync;
                    s.tempoSync = tempoSync;
                    s.speed = 20.0f;     // many noise steps per block
                    engine.apply (s);

                    // The same buffer is processed block after block, so later blocks see samples
                    // the earlier blocks already changed; the counts do not depend on that.
                    auto buffer = signalBuffer (layout.bufferChannels, 1024);

                    // The very first block counts too: a host may call it straight away.
                    for (int block = 0; block < 4; ++block)
                    {
                        // Each block has its own scope, so a failure names the block; the first
                        // block matters because a host may call it right after prepareToPlay.
                        RealtimeGuard::Scope scope;
                        engine.process (buffer);
                        const auto counts = scope.finish();

                        // The message string is built after finish(), so its allocations are not
                        // counted, and ASSERT stops at the first failing combination.
                        ASSERT_TRUE (counts.isClean())
                            << label << ", block " << block << ": " << counts.allocations << " allocations, "
                            << counts.frees << " frees, " << counts.locks << " locks";
                    }
                }
            }
        }
    }
}

TEST (Realtime, BypassedBlockNeitherAllocatesNorLocksInAnyLayout)
{
    for (const auto& layout : layouts)
    {
        EngineUnderTest engine (48000.0, 1024);
        engine.setLayout (layout.input, layout.output);
        auto buffer = signalBuffer (layout.bufferChannels, 1024);
        juce::MidiBuffer midi;

        for (int block = 0; block < 2; ++block)
        {
            RealtimeGuard::Scope scope;
            engine.processor.processBlockBypassed (buffer, midi);
            const auto counts = scope.finish();

            ASSERT_TRUE (counts.isClean())
                << layout.name << ", block " << block << ": " << counts.allocations << " allocations, "
                << counts.frees << " frees, " << counts.locks << " locks";
        }
    }
}

TEST (Realtime, PrepareToPlayNeitherAllocatesNorLocks)
{
    // The processor is constructed outside the scope, so only prepareToPlay is counted, here at a
    // rate and block size other than EngineUnderTest's defaults.
    Processor processor;

    RealtimeGuard::Scope scope;
    processor.prepareToPlay (96000.0, 64);
    const auto counts = scope.finish();

    EXPECT_TRUE (counts.isClean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                   << counts.locks << " locks";
}
