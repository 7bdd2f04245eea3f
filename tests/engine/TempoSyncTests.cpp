#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace EngineTest;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** The speed that a division gives at a tempo: beats per second over the
        division's beats per cycle, divided in double precision and kept as a float.
    */
    float divisionRate (double bpm, float beatsPerCycle)
    {
        return (float) ((bpm / 60.0) / (double) beatsPerCycle);
    }

    struct SyncCase
    {
        double bpm;
        float knobSpeed;
        const char* division;
        float beatsPerCycle;   // of the division that must win
        float speedAsWritten;  // the synced speed as the worked example writes it
    };

    std::ostream& operator<< (std::ostream& os, const SyncCase& c)
    {
        return os << c.bpm << " BPM, knob at " << c.knobSpeed << " Hz, expecting " << c.division;
    }

    /** Runs one block with tempo sync on and gives the increment that the block used. */
    float incrementWithTempoSync (EngineUnderTest& engine, float knobSpeed, juce::AudioPlayHead* playHead,
                                  bool tempoSync = true)
    {
        Settings settings;
        settings.speed = knobSpeed;
        settings.tempoSync = tempoSync;
        engine.apply (settings);
        engine.processor.setPlayHead (playHead);

        auto buffer = constantBuffer (2, 64, { 1.0f, 1.0f });
        engine.process (buffer);
        engine.processor.setPlayHead (nullptr);
        return engine.access.phaseIncrement();
    }

    float incrementWithTempoSync (float knobSpeed, juce::AudioPlayHead* playHead, bool tempoSync = true)
    {
        EngineUnderTest engine (sampleRate);
        return incrementWithTempoSync (engine, knobSpeed, playHead, tempoSync);
    }
}

TEST (TempoSync, SnapsTheSpeedToTheNearestDivisionTheEarlierWinningTies)
{
    const SyncCase cases[] = {
        // "1/8" (4 Hz) and "1/8Q" (5 Hz) are equally far from 4.5 Hz: the earlier one wins.
        { 120.0, 4.5f,  "1/8",   0.5f,      4.0f },
        { 140.0, 8.0f,  "1/8T",  0.333333f, 7.000007f },
        { 120.0, 3.0f,  "1/4T",  0.666667f, 2.9999986f },
        { 120.0, 0.1f,  "1/1",   4.0f,      0.5f },
        { 120.0, 20.0f, "1/32Q", 0.1f,      20.0f },
        // Below the knob's minimum: the synced speed is not clamped.
        { 20.0,  0.1f,  "1/1",   4.0f,      0.08333334f },
        // No division comes within 1000 Hz of the knob: the search's starting entry, "1/4", stays.
        { 300000.0, 4.5f, "1/4", 1.0f,      5000.0f },
    };

    for (const auto& c : cases)
    {
        PlayHeadFixture playHead;
        playHead.bpm = c.bpm;

        const auto expectedSpeed = divisionRate (c.bpm, c.beatsPerCycle);
        EXPECT_NEAR (expectedSpeed, c.speedAsWritten, 1.0e-6f * c.speedAsWritten) << c;
        EXPECT_EQ (incrementWithTempoSync (c.knobSpeed, &playHead), expectedSpeed / (float) sampleRate) << c;
    }
}

TEST (TempoSync, AgreesWithABruteForceSearchOverManyTemposAndSpeeds)
{
    const float divisions[] = { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f,
                                1.333333f, 0.666667f, 0.333333f, 0.166667f, 0.083333f,
                                1.6f, 0.8f, 0.4f, 0.2f, 0.1f };

    EngineUnderTest engine (sampleRate);

    for (double bpm = 40.0; bpm <= 240.0; bpm += 20.0)
    {
        for (int tenths = 1; tenths <= 200; tenths += 7)
        {
            const auto knob = 0.1f * (float) tenths;

            // The nearest division, the first of equally near ones.
            auto best = divisions[0];
            for (auto d : divisions)
                if (std::abs (knob - divisionRate (bpm, d)) < std::abs (knob - divisionRate (bpm, best)))
                    best = d;

            PlayHeadFixture playHead;
            playHead.bpm = bpm;

            ASSERT_EQ (incrementWithTempoSync (engine, knob, &playHead), divisionRate (bpm, best) / (float) sampleRate)
                << bpm << " BPM, knob at " << knob << " Hz";
        }
    }
}

TEST (TempoSync, KeepsTheKnobsSpeedWithoutAUsableTempo)
{
    const auto knobSpeed = 4.5f;
    const auto knobIncrement = knobSpeed / (float) sampleRate;

    EXPECT_EQ (incrementWithTempoSync (knobSpeed, nullptr), knobIncrement) << "no play head";

    PlayHeadFixture noPosition;
    noPosition.hasPosition = false;
    EXPECT_EQ (incrementWithTempoSync (knobSpeed, &noPosition), knobIncrement) << "no position";

    PlayHeadFixture noTempo;
    EXPECT_EQ (incrementWithTempoSync (knobSpeed, &noTempo), knobIncrement) << "position without tempo";

    // A negative or non-finite tempo would drive the phase out of its range: it counts as no tempo.
    for (auto bpm : { -120.0, -0.5,
                      std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity() })
    {
        PlayHeadFixture playHead;
        playHead.bpm = bpm;
        EXPECT_EQ (incrementWithTempoSync (knobSpeed, &playHead), knobIncrement) << bpm << " BPM";
    }

    PlayHeadFixture tempo;
    tempo.bpm = 120.0;
    EXPECT_EQ (incrementWithTempoSync (knobSpeed, &tempo, false), knobIncrement) << "tempo sync off";
}

TEST (TempoSync, ATempoOfZeroStopsTheOscillator)
{
    EngineUnderTest engine (sampleRate);
    Settings settings;
    settings.tempoSync = true;
    engine.apply (settings);

    PlayHeadFixture playHead;
    playHead.bpm = 0.0;
    engine.processor.setPlayHead (&playHead);

    engine.access.lfoPhase() = 0.3f;
    auto buffer = constantBuffer (2, 256, { 1.0f, 1.0f });
    engine.process (buffer);

    EXPECT_EQ (engine.access.phaseIncrement(), 0.0f);
    EXPECT_EQ (engine.access.lfoPhase(), 0.3f);

    // The oscillator goes on from where it stood once the tempo returns.
    playHead.bpm = 120.0;
    engine.process (buffer);
    EXPECT_GT (engine.access.lfoPhase(), 0.3f);
}

TEST (TempoSync, AnAbsurdlyFastTempoKeepsThePhaseInItsCycleAndTheGainInRange)
{
    // At 44.1 kHz a cycle of "1/32Q" is shorter than a sample above about 2.6 million BPM.
    for (const auto bpm : { 3.0e6, 1.0e9, 1.0e30, 1.0e300 })
    {
        EngineUnderTest engine (44100.0);
        Settings settings;
        settings.tempoSync = true;
        settings.speed = 20.0f;
        settings.depth = 100.0f;
        settings.smoothing = 0.0f;
        settings.waveform = 1;   // the triangle grows without bound outside its cycle
        engine.apply (settings);

        PlayHeadFixture playHead;
        playHead.bpm = bpm;
        engine.processor.setPlayHead (&playHead);

        auto buffer = constantBuffer (2, 512, { 1.0f, 1.0f });
        engine.process (buffer);

        const auto phase = engine.access.lfoPhase();
        EXPECT_GE (phase, 0.0f) << bpm << " BPM";
        EXPECT_LT (phase, 1.0f) << bpm << " BPM";

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (ch, i);
                ASSERT_TRUE (sample >= 0.0f && sample <= 1.0f) << bpm << " BPM, sample " << i << ": " << sample;
            }
    }
}

TEST (TempoSync, FollowsATempoChangeFromTheNextBlockWithoutResettingThePhase)
{
    EngineUnderTest engine (sampleRate);
    Settings settings;
    settings.speed = 2.0f;
    settings.tempoSync = true;
    engine.apply (settings);

    PlayHeadFixture playHead;
    playHead.bpm = 120.0;     // "1/4": 2 Hz
    engine.processor.setPlayHead (&playHead);

    auto buffer = constantBuffer (2, 480, { 1.0f, 1.0f });
    engine.process (buffer);
    EXPECT_EQ (engine.access.phaseIncrement(), 2.0f / (float) sampleRate);
    const auto phase = engine.access.lfoPhase();

    playHead.bpm = 90.0;      // "1/4Q" at 90 BPM: 1.875 Hz
    engine.process (buffer);
    EXPECT_EQ (engine.access.phaseIncrement(), divisionRate (90.0, 0.8f) / (float) sampleRate);
    EXPECT_GT (engine.access.lfoPhase(), phase);
}
