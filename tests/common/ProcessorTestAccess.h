/*
 * Gives tests read and write access to a processor's private oscillator, noise and sample-rate
 * fields and its six parameter pointers, and forwards to its private waveform and smoothing
 * functions. A test makes one over an existing processor and uses it between calls to that
 * processor; nothing is copied or cached.
 */
#pragma once

#include "processor/PluginProcessor.h"

/** Reaches the processor's private engine state, for tests only. */
struct BrenvikTremoloAudioProcessorTestAccess
{
    /* Keeps only a reference, so the processor must outlive this object. */
    explicit BrenvikTremoloAudioProcessorTestAccess (BrenvikTremoloAudioProcessor& p) : processor (p) {}

    /* Each getter returns a reference into the processor, so assigning through it changes the live
       engine state, not a copy. */
    float& lfoPhase()                 { return processor.lfoPhase; }
    float& phaseIncrement()           { return processor.phaseIncrement; }
    double& currentSampleRate()       { return processor.currentSampleRate; }
    float& smoothedLfoLeft()          { return processor.smoothedLfoLeft; }
    float& smoothedLfoRight()         { return processor.smoothedLfoRight; }
    float& noiseValue()               { return processor.noiseValue; }
    float& previousNoiseValue()       { return processor.previousNoiseValue; }
    int& lastNoiseStep()              { return processor.lastNoiseStep; }
    juce::Random& noiseRandom()       { return processor.noiseRandom; }

    std::atomic<float>* speedParam()      { return processor.speedParam; }
    std::atomic<float>* depthParam()      { return processor.depthParam; }
    std::atomic<float>* waveformParam()   { return processor.waveformParam; }
    std::atomic<float>* smoothingParam()  { return processor.smoothingParam; }
    std::atomic<float>* panSyncParam()    { return processor.panSyncParam; }
    std::atomic<float>* tempoSyncParam()  { return processor.tempoSyncParam; }

    float getLfoValue (float phase, int waveform, float noisePhase)
    {
        return processor.getLfoValue (phase, waveform, noisePhase);
    }

    /* Static like the function it forwards to, so it needs no processor. */
    static float smoothTransition (float x)   { return BrenvikTremoloAudioProcessor::smoothTransition (x); }

    BrenvikTremoloAudioProcessor& processor;
};
