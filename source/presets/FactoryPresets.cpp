/*
 * Builds the ten built-in presets, each a name, a set of normalised parameter values keyed by
 * parameter ID, and an empty custom state. create returns them as the list of FactoryPreset values
 * that the preset manager's initialiseFactoryPresets writes into its factory folder.
 */
#include "presets/FactoryPresets.h"

#include "processor/ParameterIds.h"

namespace FactoryPresets
{
    namespace
    {
        // Pairs each value with its parameter ID. The trailing {} leaves the custom state void, so
        // initialiseFactoryPresets writes no customState member for these presets.
        FactoryPreset makePreset (const char* name,
                                  float speed, float depth, float waveform,
                                  float smoothing, float panSync, float tempoSync)
        {
            using namespace ParameterIds;

            return { name,
                     { { SPEED_PARAM,      speed },
                       { DEPTH_PARAM,      depth },
                       { WAVEFORM_PARAM,   waveform },
                       { SMOOTHING_PARAM,  smoothing },
                       { PAN_SYNC_PARAM,   panSync },
                       { TEMPO_SYNC_PARAM, tempoSync } },
                     {} };
        }
    }

    // Traced through the waveform steps, 0.8 in "Fast Chop" is the fifth step, Square, and 0.6 in
    // "Glitch" is Noise. The pan and tempo columns act as switches: 1.0 is on and 0.0 is off.
    std::vector<FactoryPreset> create()
    {
        // Normalised values. Waveform steps are 0.2 apart: Sine, Triangle, Phasor, Noise, Square, Pulse.
        //                   name                speed   depth  wave  smooth pan  tempo
        return { makePreset ("Default",          0.221f, 0.75f, 0.0f, 0.3f,  0.0f, 0.0f),
                 makePreset ("Slow Pulse",       0.05f,  0.85f, 0.0f, 0.5f,  0.0f, 0.0f),
                 makePreset ("Fast Chop",        0.75f,  1.0f,  0.8f, 0.1f,  0.0f, 0.0f),
                 makePreset ("Auto-Pan",         0.3f,   0.8f,  0.0f, 0.4f,  1.0f, 0.0f),
                 makePreset ("Subtle",           0.2f,   0.35f, 0.0f, 0.6f,  0.0f, 0.0f),
                 makePreset ("Helicopter",       0.598f, 0.9f,  0.2f, 0.05f, 0.0f, 0.0f),
                 makePreset ("Vintage Amp",      0.271f, 0.55f, 0.0f, 0.7f,  0.0f, 0.0f),
                 makePreset ("Synced Sidechain", 0.397f, 1.0f,  1.0f, 0.15f, 0.0f, 1.0f),
                 makePreset ("Wide Stereo",      0.095f, 0.6f,  0.2f, 0.45f, 1.0f, 0.0f),
                 makePreset ("Glitch",           0.899f, 1.0f,  0.6f, 0.0f,  0.0f, 0.0f) };
    }
}
