/*
 * Checks the tremolo engine's block processing against ReferenceEngine, sample by sample and with
 * exact float equality. expectBlocksMatchTheReference feeds the same blocks and per-block settings
 * to both. Each output must equal the input times the reference's left or right gain, and the
 * oscillator phase and both smoothed values must match after every block. Other tests pin single
 * behaviours: depth zero, the first sine gain, the two ends of smoothing, square timing, layouts
 * from mono to four channels, advancing with no channels, and the phase increment at 48 kHz.
 */
#include "EngineTestSupport.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
    // Every test runs at this rate, so the default Settings speed of 4.5 Hz gives a phase step of
    // 4.5 / 48000 per sample.
    constexpr double sampleRate = 48000.0;

    struct Block
    {
        int numSamples;
        Settings settings;
    };

    /** Runs blocks through a stereo processor and the reference side by side; every
        output sample must be the input times the reference gain, to the last bit, and
        the engine state must match the reference's after every block.
    */
    void expectBlocksMatchTheReference (const std::vector<Block>& blocks, const std::string& label)
    {
        // Engine and reference both start fresh, so their states agree before the first block.
        EngineUnderTest engine (sampleRate);
        ReferenceEngine::Tremolo reference;
        std::vector<float> leftGain, rightGain;
        int blockIndex = 0;

        for (const auto& block : blocks)
        {
            const auto& s = block.settings;
            // Settings change only between blocks; each block runs with the settings applied just
            // before it.
            engine.apply (s);

            // The input is kept apart from the processed copy, so each output can be checked as
            // input times gain.
            const auto input = signalBuffer (2, block.numSamples);
            auto buffer = input;
            engine.process (buffer);

            // The reference runs the same number of samples with the same settings and refills
            // leftGain and rightGain with one gain per sample. panSync is passed as its choice of
            // two oscillators.
            reference.run (block.numSamples, s.speed, (float) sampleRate, s.depth, s.smoothing,
                           s.waveform, s.panSync, leftGain, rightGain);

            for (int i = 0; i < block.numSamples; ++i)
            {
                // ASSERT stops at the first mismatch, so a drift is reported once with its block
                // and sample instead of thousands of times.
                ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i) * leftGain[(size_t) i])
                    << label << ", block " << blockIndex << ", left sample " << i;
                ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i) * rightGain[(size_t) i])
                    << label << ", block " << blockIndex << ", right sample " << i;
            }

            // State is compared after every block, including empty ones, so a zero-length block
            // that moved the phase would be caught here.
            ASSERT_EQ (engine.access.lfoPhase(), reference.phase) << label << ", block " << blockIndex;
            ASSERT_EQ (engine.access.smoothedLfoLeft(), reference.smoothedLeft) << label << ", block " << blockIndex;
            ASSERT_EQ (engine.access.smoothedLfoRight(), reference.smoothedRight) << label << ", block " << blockIndex;
            ++blockIndex;
        }
    }

    struct Gains
    {
        std::vector<float> left, right;
    };

    /** The reference's gains for a first block of n samples from a fresh start. */
    Gains referenceGains (int numSamples, const Settings& s, bool twoOscillators)
    {
        // A fresh reference, to match a fresh engine processing its first block.
        ReferenceEngine::Tremolo reference;
        Gains gains;
        reference.run (numSamples, s.speed, (float) sampleRate, s.depth, s.smoothing, s.waveform, twoOscillators,
                       gains.left, gains.right);
        return gains;
    }

    /** The gains of a block: the engine's output for an input of 1 on every channel. */
    std::vector<float> gainsOf (const juce::AudioBuffer<float>& buffer, int channel)
    {
        // Copies one channel's samples. With an input of 1 these are the gains; other constant
        // inputs simply show what passed through.
        const auto* data = buffer.getReadPointer (channel);
        return { data, data + buffer.getNumSamples() };
    }
}

TEST (BlockProcessing, ModulatesEveryPeriodicWaveformExactlyAsTheGainLawSays)
{
    // Noise is checked only at depth zero, further down.
    for (auto waveform : { sine, triangle, phasor, square, pulse })
    {
        for (auto panSync : { false, true })
        {
            for (auto smoothing : { 0.0f, 30.0f, 100.0f })
            {
                Settings s;
                s.waveform = waveform;
                s.panSync = panSync;
                s.smoothing = smoothing;
                s.speed = 7.3f;
                s.depth = 87.5f;

                // Uneven block sizes, an empty block among them, over several cycles.
                std::vector<Block> blocks;
                // At 7.3 Hz one cycle is about 6575 samples, so these 15078 samples cover a little
                // over two cycles.
                for (auto n : { 512, 1, 0, 333, 4096, 64, 7000, 1024, 2048 })
                    blocks.push_back ({ n, s });

                // Names the case in every failure message.
                const auto label = std::string (waveformName (waveform)) + (panSync ? ", pan sync" : "")
                                 + ", smoothing " + std::to_string (smoothing);
                expectBlocksMatchTheReference (blocks, label);
            }
        }
    }
}

TEST (BlockProcessing, CarriesPhaseAndSmoothersAcrossChangesOfSpeedWaveformAndMode)
{
    // The right smoother only moves while pan sync is on, and picks up from where it stood.
    auto s = Settings {};
    std::vector<Block> blocks;

    // Each tuple holds speed in Hz, waveform, pan sync and smoothing, and each step runs 3000
    // samples. At least one setting changes from one step to the next, while the state carries
    // over.
    const std::tuple<float, int, bool, float> steps[] = {
        { 4.5f,  sine,     true,  30.0f },
        { 4.5f,  sine,     false, 30.0f },
        { 12.0f, square,   false, 10.0f },
        { 12.0f, square,   true,  10.0f },
        { 0.1f,  triangle, true,  100.0f },
        { 20.0f, pulse,    false, 0.0f },
        { 20.0f, phasor,   true,  0.0f },
    };

    for (const auto& [speed, waveform, pan, smoothing] : steps)
    {
        s.speed = speed;
        s.waveform = waveform;
        s.panSync = pan;
        s.smoothing = smoothing;
        blocks.push_back ({ 3000, s });
    }

    expectBlocksMatchTheReference (blocks, "changing settings");
}

TEST (BlockProcessing, DepthZeroLeavesTheAudioUnchangedWhileTheOscillatorRuns)
{
    for (auto waveform : { sine, triangle, phasor, noise, square, pulse })
    {
        for (auto panSync : { false, true })
        {
            // A fresh engine per case, so the phase check below starts from zero.
            EngineUnderTest engine (sampleRate);
            Settings s;
            s.waveform = waveform;
            s.panSync = panSync;
            // With depth zero every gain is 1, so output equals input exactly, noise included.
            s.depth = 0.0f;
            engine.apply (s);

            const auto input = signalBuffer (2, 4800);
            auto buffer = input;
            engine.process (buffer);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i))
                        << waveformName (waveform) << (panSync ? ", pan sync" : "") << ", channel " << channel << ", sample " << i;

            // The oscillator still runs: 4800 samples at 4.5 Hz are 4800 × 4.5 / 48000 = 0.45 of a
            // cycle.
            EXPECT_NEAR (engine.access.lfoPhase(), 0.45f, 1.0e-4f) << waveformName (waveform);
        }
    }
}

TEST (BlockProcessing, SineWithoutSmoothingStartsAtTheMiddleGain)
{
    for (auto depth : { 0.0f, 25.0f, 75.0f, 100.0f })
    {
        EngineUnderTest engine (sampleRate);
        Settings s;
        s.waveform = sine;
        s.smoothing = 0.0f;
        s.depth = depth;
        engine.apply (s);

        auto buffer = constantBuffer (2, 1, { 1.0f, 1.0f });
        engine.process (buffer);

        // The sine starts at its middle, giving a gain of 1 - depth / 200. Depth 75 gives 0.625,
        // and depth 100 gives 0.5.
        const auto expected = 1.0f - 0.5f * (depth / 100.0f);
        EXPECT_EQ (buffer.getSample (0, 0), expected) << "depth " << depth;
        EXPECT_EQ (buffer.getSample (1, 0), expected) << "depth " << depth;
    }
}

TEST (BlockProcessing, SmoothingZeroFollowsTheOscillatorAndFullSmoothingMovesOnePercentPerSample)
{
    EngineUnderTest engine (sampleRate);
    Settings s;
    s.waveform = triangle;
    s.depth = 100.0f;
    s.smoothing = 0.0f;
    engine.apply (s);

    // At a quarter cycle the triangle is +1: without smoothing, full depth silences at once.
    engine.access.lfoPhase() = 0.25f;
    auto buffer = constantBuffer (2, 1, { 1.0f, 1.0f });
    engine.process (buffer);
    // Smoothing 0 makes the smoothed value equal the oscillator's +1, so full depth gives a gain
    // of 0.
    EXPECT_EQ (engine.access.smoothedLfoLeft(), 1.0f);
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);

    // With full smoothing, one step from 0 towards +1 covers 1 - 0.99 of the way.
    engine.processor.prepareToPlay (sampleRate, 512);
    s.smoothing = 100.0f;
    engine.apply (s);
    engine.access.lfoPhase() = 0.25f;
    buffer = constantBuffer (2, 1, { 1.0f, 1.0f });
    engine.process (buffer);
    EXPECT_NEAR (engine.access.smoothedLfoLeft(), 0.01f, 1.0e-7f);
}

TEST (BlockProcessing, FullDepthSilencesWhereTheSquareIsHigh)
{
    EngineUnderTest engine (sampleRate);
    Settings s;
    s.waveform = square;
    s.depth = 100.0f;
    s.smoothing = 0.0f;
    s.speed = 1.0f;
    engine.apply (s);

    auto buffer = constantBuffer (2, 48000, { 1.0f, 1.0f });
    engine.process (buffer);

    // One cycle of 48000 samples: high from 0.02 to 0.5 of it, low after 0.52 (with a
    // margin for the rounding that the phase gathers on its way).
    for (int i = 1000; i < 23900; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << "sample " << i;

    // In samples the edges fall at 960, 24000 and 24960; both ranges stop 40 to 140 samples short
    // of them.
    for (int i = 25100; i < 47900; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 1.0f) << "sample " << i;
}

TEST (BlockProcessing, WidensAMonoInputToBothOutputs)
{
    for (auto panSync : { false, true })
    {
        SCOPED_TRACE (panSync ? "pan sync" : "no pan sync");

        EngineUnderTest engine (sampleRate);
        // Mono in, stereo out: both outputs must be written from the single input channel.
        engine.setLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
        Settings s;
        s.panSync = panSync;
        s.waveform = triangle;
        s.depth = 100.0f;
        s.smoothing = 0.0f;
        engine.apply (s);

        const auto input = signalBuffer (1, 2048);
        juce::AudioBuffer<float> buffer (2, 2048);
        buffer.copyFrom (0, 0, input, 0, 0, 2048);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 5.0f, 2048);   // whatever the host left there
        engine.process (buffer);

        // With pan sync the right gain comes from the reference's second oscillator; without it,
        // both gains are the same.
        const auto [leftGain, rightGain] = referenceGains (2048, s, panSync);

        bool gainsDiffer = false;

        for (int i = 0; i < 2048; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i) * leftGain[(size_t) i]) << "sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), input.getSample (0, i) * rightGain[(size_t) i]) << "sample " << i;
            gainsDiffer |= ! juce::exactlyEqual (leftGain[(size_t) i], rightGain[(size_t) i]);
        }

        // Pan sync is exactly what makes the gains differ at some sample; without it they match
        // everywhere.
        EXPECT_EQ (gainsDiffer, panSync);
    }
}

TEST (BlockProcessing, ModulatesASingleChannelWithTheCommonLoopEvenWithPanSync)
{
    EngineUnderTest engine (sampleRate);
    engine.setLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    Settings s;
    s.panSync = true;
    s.waveform = sine;
    engine.apply (s);
    // A marker value: with one channel the right smoother must stay untouched, even though pan
    // sync is on.
    engine.access.smoothedLfoRight() = 0.123f;

    auto buffer = constantBuffer (1, 1000, { 1.0f });
    engine.process (buffer);

    // The single channel follows the reference's one-oscillator left gain.
    EXPECT_EQ (gainsOf (buffer, 0), referenceGains (1000, s, false).left);
    EXPECT_EQ (engine.access.smoothedLfoRight(), 0.123f);
}

TEST (BlockProcessing, ModulatesOnlyTheFirstTwoOfFourChannelsWithOneGain)
{
    for (auto panSync : { false, true })
    {
        SCOPED_TRACE (panSync ? "pan sync" : "no pan sync");

        EngineUnderTest engine (sampleRate);
        engine.setLayout (juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic());
        Settings s;
        s.panSync = panSync;
        s.waveform = triangle;
        engine.apply (s);

        auto buffer = constantBuffer (4, 2000, { 1.0f, 1.0f, 0.25f, -0.5f });
        engine.process (buffer);

        // Even with pan sync, channels 0 and 1 both take the one-oscillator left gain, while
        // channels 2 and 3 pass through unchanged.
        const auto leftGain = referenceGains (2000, s, false).left;

        EXPECT_EQ (gainsOf (buffer, 0), leftGain);
        EXPECT_EQ (gainsOf (buffer, 1), leftGain);
        EXPECT_EQ (gainsOf (buffer, 2), std::vector<float> (2000, 0.25f));
        EXPECT_EQ (gainsOf (buffer, 3), std::vector<float> (2000, -0.5f));
    }
}

TEST (BlockProcessing, ClearsOutputChannelsThatHaveNoInput)
{
    EngineUnderTest engine (sampleRate);
    // Two inputs feed four outputs, so outputs 2 and 3 have no input.
    engine.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::quadraphonic());
    Settings s;
    s.depth = 0.0f;
    engine.apply (s);

    auto buffer = constantBuffer (4, 512, { 0.5f, -0.5f, 3.0f, 4.0f });
    engine.process (buffer);

    EXPECT_EQ (gainsOf (buffer, 0), std::vector<float> (512, 0.5f));
    EXPECT_EQ (gainsOf (buffer, 1), std::vector<float> (512, -0.5f));
    // Outputs 2 and 3 started at 3 and 4 and come out silent.
    EXPECT_EQ (gainsOf (buffer, 2), std::vector<float> (512, 0.0f));
    EXPECT_EQ (gainsOf (buffer, 3), std::vector<float> (512, 0.0f));
}

TEST (BlockProcessing, AdvancesTheOscillatorEvenWithoutAChannel)
{
    EngineUnderTest engine (sampleRate);
    // Default settings, running at 4.5 Hz.
    engine.apply ({});

    // A buffer with samples but no channels, so only the oscillator can move.
    juce::AudioBuffer<float> noChannels (0, 4800);
    engine.process (noChannels);

    auto phase = 0.0f;
    // Rebuilds the expected phase with the same float steps and wrap the engine is expected to
    // take, so exact equality holds without rounding slack.
    for (int i = 0; i < 4800; ++i)
    {
        phase += 4.5f / (float) sampleRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    EXPECT_EQ (engine.access.lfoPhase(), phase);

    // A block without samples moves nothing.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty);
    EXPECT_EQ (engine.access.lfoPhase(), phase);
}

TEST (BlockProcessing, RunsFourAndAHalfCyclesPerSecondAt48kHz)
{
    EngineUnderTest engine (48000.0);
    engine.apply ({});     // 4.5 Hz

    int wraps = 0;
    auto previousPhase = 0.0f;

    for (int block = 0; block < 100; ++block)
    {
        auto buffer = constantBuffer (2, 480, { 1.0f, 1.0f });
        engine.process (buffer);

        // The increment must be exactly speed / rate in float on every block; its decimal value is
        // 0.00009375.
        ASSERT_EQ (engine.access.phaseIncrement(), 4.5f / 48000.0f);
        EXPECT_NEAR (engine.access.phaseIncrement(), 0.00009375f, 1.0e-12f);

        // 480 samples move the phase by 0.045: at most one wrap per block.
        if (engine.access.lfoPhase() < previousPhase)
            ++wraps;

        previousPhase = engine.access.lfoPhase();
    }

    // 100 blocks of 480 samples make one second. The wraps count whole cycles and the final phase
    // adds the part cycle, for 4.5 in all.
    EXPECT_NEAR ((float) wraps + engine.access.lfoPhase(), 4.5f, 1.0e-3f);
}
