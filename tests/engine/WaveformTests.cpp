#include "EngineTestSupport.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
    struct WorkedValue
    {
        int waveform;
        float phase;
        float expected;
        float tolerance;   // 0: must be exact
    };

    std::ostream& operator<< (std::ostream& os, const WorkedValue& v)
    {
        return os << waveformName (v.waveform) << " at phase " << v.phase;
    }
}

TEST (Waveforms, GiveTheirWorkedValuesAtTheListedPhases)
{
    const WorkedValue cases[] = {
        // Sine and triangle start and end at 0, peak at a quarter, trough at three quarters.
        { sine,     0.0f,  0.0f,  0.0f },
        { sine,     0.25f, 1.0f,  1.0e-6f },
        { sine,     0.5f,  0.0f,  1.0e-6f },
        { sine,     0.75f, -1.0f, 1.0e-6f },
        { triangle, 0.0f,  0.0f,  0.0f },
        { triangle, 0.125f, 0.5f, 0.0f },
        { triangle, 0.25f, 1.0f,  0.0f },
        { triangle, 0.5f,  0.0f,  0.0f },
        { triangle, 0.75f, -1.0f, 0.0f },

        // The phasor: -1 at the start, 0 halfway, the top of its ramp at 0.98 as stored,
        // and back down to -1 at the end of the cycle.
        { phasor,   0.0f,  -1.0f, 0.0f },
        { phasor,   0.25f, -0.5f, 0.0f },
        { phasor,   0.5f,  0.0f,  0.0f },
        { phasor,   0.98f, 0.96000004f, 0.0f },
        { phasor,   0.02f, -0.96f, 1.0e-6f },
        { phasor,   1.0f,  -1.0f, 1.0e-5f },

        // Square: the rising edge is exactly halfway at 0.01, the falling edge about
        // halfway at 0.51, and the low half is reached at 0.52.
        { square,   0.0f,  -1.0f, 0.0f },
        { square,   0.01f, 0.0f,  0.0f },
        { square,   0.02f, 1.0f,  0.0f },
        { square,   0.25f, 1.0f,  0.0f },
        { square,   0.5f,  1.0f,  0.0f },
        { square,   0.51f, 0.0f,  1.0e-5f },
        { square,   0.52f, -1.0f, 0.0f },
        { square,   0.75f, -1.0f, 0.0f },

        // Pulse: high from 0.02 to 0.2, falling from 0.2 to 0.22, low for the rest.
        { pulse,    0.0f,  -1.0f, 0.0f },
        { pulse,    0.01f, 0.0f,  0.0f },
        { pulse,    0.02f, 1.0f,  0.0f },
        { pulse,    0.1f,  1.0f,  0.0f },
        { pulse,    0.2f,  1.0f,  0.0f },
        { pulse,    0.21f, 0.0f,  1.0e-5f },
        { pulse,    0.22f, -1.0f, 0.0f },
        { pulse,    0.5f,  -1.0f, 0.0f },
        { pulse,    0.75f, -1.0f, 0.0f },
    };

    EngineUnderTest engine;

    for (const auto& c : cases)
    {
        const auto value = engine.access.getLfoValue (c.phase, c.waveform, c.phase);

        if (c.tolerance <= 0.0f)
            EXPECT_EQ (value, c.expected) << c;
        else
            EXPECT_NEAR (value, c.expected, c.tolerance) << c;
    }
}

TEST (Waveforms, MatchTheReferenceShapesOverAFineGridOfPhases)
{
    EngineUnderTest engine;

    for (auto waveform : { sine, triangle, phasor, square, pulse })
    {
        for (int i = 0; i < 100000; ++i)
        {
            const auto phase = (float) i / 100000.0f;
            const auto value = engine.access.getLfoValue (phase, waveform, phase);

            ASSERT_EQ (value, ReferenceEngine::lfo (phase, waveform))
                << waveformName (waveform) << " at phase " << phase;
        }
    }
}

TEST (Waveforms, StayWithinTheirRangesAndNeverJumpAtTheWrap)
{
    EngineUnderTest engine;
    const auto lastPhaseBeforeOne = std::nextafter (1.0f, 0.0f);

    for (auto waveform : { sine, triangle, phasor, square, pulse })
    {
        SCOPED_TRACE (waveformName (waveform));

        // The phasor's top is its stored ramp value at 0.98, not +1.
        const auto top = waveform == phasor ? 0.96000004f : 1.0f;
        auto highest = -2.0f;
        auto lowest = 2.0f;
        auto previous = engine.access.getLfoValue (0.0f, waveform, 0.0f);
        auto largestStep = 0.0f;

        for (int i = 0; i <= 200000; ++i)
        {
            const auto phase = std::min ((float) i / 200000.0f, lastPhaseBeforeOne);
            const auto value = engine.access.getLfoValue (phase, waveform, phase);
            highest = std::max (highest, value);
            lowest = std::min (lowest, value);
            largestStep = std::max (largestStep, std::abs (value - previous));
            previous = value;
        }

        EXPECT_LE (highest, top);
        EXPECT_GE (lowest, -1.0f - 1.0e-6f);

        // Every edge is spread over 0.02 of a cycle, 4000 grid steps here.
        EXPECT_LT (largestStep, 0.01f);

        const auto atEnd = engine.access.getLfoValue (lastPhaseBeforeOne, waveform, lastPhaseBeforeOne);
        const auto atStart = engine.access.getLfoValue (0.0f, waveform, 0.0f);
        EXPECT_NEAR (atEnd, atStart, 1.0e-5f);
    }
}

TEST (Waveforms, AnIndexOutsideTheSixGivesZeroAndLeavesTheNoiseAlone)
{
    EngineUnderTest engine;
    auto& access = engine.access;

    access.noiseValue() = 0.25f;
    access.previousNoiseValue() = -0.5f;
    const auto seed = access.noiseRandom().getSeed();

    for (auto waveform : { 6, -1, 100 })
    {
        for (auto phase : { 0.0f, 0.3f, 0.9f })
            EXPECT_EQ (access.getLfoValue (phase, waveform, phase), 0.0f) << "index " << waveform;
    }

    EXPECT_EQ (access.lastNoiseStep(), -1);
    EXPECT_EQ (access.noiseValue(), 0.25f);
    EXPECT_EQ (access.previousNoiseValue(), -0.5f);
    EXPECT_EQ (access.noiseRandom().getSeed(), seed);
}

TEST (Waveforms, TheEdgeCurveRisesFromZeroToOneWithFlatEnds)
{
    EXPECT_EQ (Access::smoothTransition (0.0f), 0.0f);
    EXPECT_EQ (Access::smoothTransition (0.5f), 0.5f);
    EXPECT_EQ (Access::smoothTransition (1.0f), 1.0f);
    EXPECT_NEAR (Access::smoothTransition (0.25f), 0.15625f, 1.0e-7f);

    // Flat at both ends: a tiny step away from an end changes the value far less than the step.
    EXPECT_LT (Access::smoothTransition (1.0e-3f), 1.0e-5f);
    EXPECT_GT (Access::smoothTransition (1.0f - 1.0e-3f), 1.0f - 1.0e-5f);
}
