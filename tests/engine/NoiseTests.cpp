#include "EngineTestSupport.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
    constexpr juce::int64 seed = 20240611;

    /** The level that a draw from this generator gives: r * 2 - 1. */
    float nextLevel (juce::Random& r)     { return r.nextFloat() * 2.0f - 1.0f; }

    /** The value at a noise phase, for a step whose level is `level` and whose predecessor's is `previous`. */
    float expectedNoise (float noisePhase, float previous, float level)
    {
        const auto s = noisePhase * 4.0f;
        const auto f = s - (float) (int) s;
        return f < 0.02f ? previous + ReferenceEngine::edge (f / 0.02f) * (level - previous) : level;
    }

    /** How many numbers a generator has drawn since it held `startSeed`. */
    int drawsSince (juce::int64 startSeed, const juce::Random& generator)
    {
        juce::Random replay (startSeed);

        for (int draws = 0; draws <= 10000; ++draws)
        {
            if (replay.getSeed() == generator.getSeed())
                return draws;

            replay.nextInt();
        }

        return -1;
    }

    /** A seed from which the generator's next 32-bit number is `next`. JUCE's generator
        is a 48-bit linear congruential one, so the seed before a wanted one is found
        with the multiplier's inverse.
    */
    juce::int64 seedDrawingNext (juce::uint32 next)
    {
        constexpr juce::uint64 multiplier = 0x5deece66dULL;
        constexpr juce::uint64 mask = 0xffffffffffffULL;

        auto inverse = multiplier;              // Newton's iteration for the inverse modulo 2^64
        for (int i = 0; i < 6; ++i)
            inverse *= 2 - multiplier * inverse;

        const auto wanted = (juce::uint64) next << 16;
        return (juce::int64) (((wanted - 11) * inverse) & mask);
    }
}

TEST (Noise, TheFirstCallDrawsWhateverTheStepAndFadesInFromZero)
{
    for (auto noisePhase : { 0.0f, 0.0025f, 0.004f, 0.1f, 0.6f, 0.9f, 0.7525f })
    {
        EngineUnderTest engine;
        engine.access.noiseRandom().setSeed (seed);
        juce::Random reference (seed);
        const auto level = nextLevel (reference);

        const auto value = engine.access.getLfoValue (0.5f, noise, noisePhase);

        EXPECT_EQ (value, expectedNoise (noisePhase, 0.0f, level)) << "noise phase " << noisePhase;
        EXPECT_EQ (engine.access.lastNoiseStep(), (int) (noisePhase * 4.0f)) << "noise phase " << noisePhase;
        EXPECT_EQ (engine.access.noiseValue(), level);
        EXPECT_EQ (engine.access.previousNoiseValue(), 0.0f);
        EXPECT_EQ (drawsSince (seed, engine.access.noiseRandom()), 1);
    }

    // Exactly at the start of a step the fade has not begun; halfway through the window it is halfway.
    EngineUnderTest engine;
    engine.access.noiseRandom().setSeed (seed);
    juce::Random reference (seed);
    const auto level = nextLevel (reference);
    EXPECT_EQ (engine.access.getLfoValue (0.0f, noise, 0.25f), 0.0f);
    EXPECT_NEAR (engine.access.getLfoValue (0.0f, noise, 0.2525f), 0.5f * level, 1.0e-4f);
}

TEST (Noise, TwoCallsInOneStepGiveOneLevelWhateverThePhaseAndDrawOnce)
{
    EngineUnderTest engine;
    engine.access.noiseRandom().setSeed (seed);

    const auto first  = engine.access.getLfoValue (0.1f, noise, 0.6f);
    const auto second = engine.access.getLfoValue (0.85f, noise, 0.6f);
    const auto third  = engine.access.getLfoValue (0.3f, noise, 0.7f);   // later in the same step

    EXPECT_EQ (first, second);
    EXPECT_EQ (first, third);
    EXPECT_EQ (drawsSince (seed, engine.access.noiseRandom()), 1);
}

TEST (Noise, DrawsOnEveryChangeOfStepForwardsAndBackwardsAndCrossfadesFromTheLastLevel)
{
    EngineUnderTest engine;
    auto& access = engine.access;
    access.noiseRandom().setSeed (seed);
    juce::Random reference (seed);

    auto previous = 0.0f;
    auto level = 0.0f;

    struct Call { float noisePhase; bool draws; };

    const Call calls[] = {
        { 0.1f,    true  },   // first call
        { 0.2f,    false },   // same step
        { 0.3f,    true  },   // step 1
        { 0.5025f, true  },   // step 2, inside its crossfade
        { 0.51f,   false },
        { 0.8f,    true  },   // step 3
        { 0.1f,    true  },   // back to step 0: the phase was reset
        { 0.001f,  false },   // still step 0, now inside the crossfade window
    };

    for (const auto& call : calls)
    {
        if (call.draws)
        {
            previous = level;
            level = nextLevel (reference);
        }

        EXPECT_EQ (access.getLfoValue (0.0f, noise, call.noisePhase), expectedNoise (call.noisePhase, previous, level))
            << "noise phase " << call.noisePhase;
        EXPECT_EQ (access.noiseRandom().getSeed(), reference.getSeed()) << "noise phase " << call.noisePhase;
        EXPECT_EQ (access.previousNoiseValue(), previous);
    }

    // Another waveform leaves the noise where it was; coming back in the same step draws nothing.
    for (auto phase : { 0.2f, 0.6f, 0.9f })
        access.getLfoValue (phase, sine, phase);

    EXPECT_EQ (access.getLfoValue (0.0f, noise, 0.15f), level);
    EXPECT_EQ (access.noiseRandom().getSeed(), reference.getSeed());
}

TEST (Noise, LevelsLieFromMinusOneUpToButNotIncludingOne)
{
    EngineUnderTest engine;
    auto& access = engine.access;

    // The generator's two extremes: a draw of 0 gives exactly -1; the largest draw stays below +1.
    const std::pair<juce::uint32, float> extremes[] = { { 0u, -1.0f }, { 0xffffffffu, 1.0f } };

    for (const auto& [next, bound] : extremes)
    {
        const auto extremeSeed = seedDrawingNext (next);
        ASSERT_EQ ((juce::uint32) juce::Random (extremeSeed).nextInt(), next) << "the generator's algorithm has changed";

        access.noiseRandom().setSeed (extremeSeed);
        access.lastNoiseStep() = -1;
        const auto value = access.getLfoValue (0.0f, noise, 0.6f);   // past the crossfade

        if (bound < 0.0f)
            EXPECT_EQ (value, -1.0f);
        else
            EXPECT_LT (value, 1.0f);
    }

    // And across many steps.
    access.noiseRandom().setSeed (seed);
    auto lowest = 2.0f, highest = -2.0f;

    for (int i = 0; i < 100000; ++i)
    {
        const auto noisePhase = 0.25f * (float) (i % 4) + 0.1f;
        const auto value = access.getLfoValue (0.0f, noise, noisePhase);
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }

    EXPECT_GE (lowest, -1.0f);
    EXPECT_LT (highest, 1.0f);
    EXPECT_LT (lowest, -0.99f);
    EXPECT_GT (highest, 0.99f);
}

TEST (Noise, DrawsFourLevelsPerCycleInABlockWithOrWithoutPanSync)
{
    for (auto panSync : { false, true })
    {
        EngineUnderTest engine (48000.0);
        Settings s;
        s.waveform = noise;
        s.panSync = panSync;
        engine.apply (s);
        engine.access.noiseRandom().setSeed (seed);

        // About 4.4 cycles at 4.5 Hz: steps 0 to 3 four times, then steps 0 and 1.
        auto buffer = constantBuffer (2, 47000, { 1.0f, 1.0f });
        engine.process (buffer);

        EXPECT_EQ (drawsSince (seed, engine.access.noiseRandom()), 18) << (panSync ? "pan sync" : "no pan sync");
    }
}

TEST (Noise, BothPanSyncChannelsGetTheSameNoiseLevel)
{
    EngineUnderTest engine (48000.0);
    Settings s;
    s.waveform = noise;
    s.panSync = true;
    s.depth = 100.0f;
    engine.apply (s);

    auto buffer = constantBuffer (2, 24000, { 1.0f, 1.0f });
    engine.process (buffer);

    float lowestGain = 1.0f, highestGain = 0.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << "sample " << i;
        lowestGain = std::min (lowestGain, buffer.getSample (0, i));
        highestGain = std::max (highestGain, buffer.getSample (0, i));
    }

    // The levels did move: this is not a constant gain.
    EXPECT_GT (highestGain - lowestGain, 0.01f);
}
