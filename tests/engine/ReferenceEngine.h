#pragma once

#include <cmath>
#include <vector>

/** An independent model of the tremolo for the five periodic waveforms, written
    straight from the formulas, in single precision and in the same order of
    operations: what the processor gives must match it to the last bit.

    Noise is left out: its levels come from the processor's own generator and have
    tests of their own.
*/
namespace ReferenceEngine
{
    inline float edge (float x)   { return (3.0f - 2.0f * x) * x * x; }

    inline float lfo (float p, int waveform)
    {
        switch (waveform)
        {
            case 0:  return std::sin ((p + p) * 3.1415927f);
            case 1:  return p < 0.25f ? 4.0f * p : (p < 0.75f ? 2.0f - 4.0f * p : 4.0f * p - 4.0f);
            case 2:
                if (p > 0.98f)  return 0.96000004f - edge ((p - 0.98f) / 0.02f) * 1.96000004f;
                if (p < 0.02f)  return edge (p / 0.02f) * 0.04000002f - 1.0f;
                return (p + p) - 1.0f;
            case 4:
                if (p < 0.02f)  return 2.0f * edge (p / 0.02f) - 1.0f;
                if (p < 0.5f)   return 1.0f;
                if (p < 0.52f)  return 1.0f - 2.0f * edge ((p - 0.5f) / 0.02f);
                return -1.0f;
            case 5:
                if (p < 0.02f)  return 2.0f * edge (p / 0.02f) - 1.0f;
                if (p < 0.2f)   return 1.0f;
                if (p < 0.22f)  return 1.0f - 2.0f * edge ((p - 0.2f) / 0.02f);
                return -1.0f;
            default: return 0.0f;
        }
    }

    /** The running state and the per-block constants of one tremolo. */
    struct Tremolo
    {
        float phase = 0.0f;
        float smoothedLeft = 0.0f;
        float smoothedRight = 0.0f;

        /** Gains per sample of the first two channels for a block of n samples. */
        void run (int n, float speedHz, float sampleRate, float depthPercent, float smoothingPercent,
                  int waveform, bool twoOscillators,
                  std::vector<float>& leftGain, std::vector<float>& rightGain)
        {
            const auto increment = speedHz / sampleRate;
            const auto depth = depthPercent / 100.0f;
            const auto c = 1.0f - (smoothingPercent / 100.0f) * 0.99f;
            const auto gain = [depth] (float s) { return 1.0f - ((s + 1.0f) * 0.5f) * depth; };

            leftGain.resize ((size_t) n);
            rightGain.resize ((size_t) n);

            for (size_t i = 0; i < (size_t) n; ++i)
            {
                smoothedLeft = (lfo (phase, waveform) - smoothedLeft) * c + smoothedLeft;
                leftGain[i] = gain (smoothedLeft);

                if (twoOscillators)
                {
                    auto rightPhase = phase + 0.5f;
                    if (rightPhase >= 1.0f)
                        rightPhase -= 1.0f;

                    smoothedRight = (lfo (rightPhase, waveform) - smoothedRight) * c + smoothedRight;
                    rightGain[i] = gain (smoothedRight);
                }
                else
                {
                    rightGain[i] = leftGain[i];
                }

                phase += increment;
                if (phase >= 1.0f)
                    phase -= 1.0f;
            }
        }
    };
}
