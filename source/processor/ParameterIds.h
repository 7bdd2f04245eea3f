#pragma once

/** The IDs of the plug-in's six parameters, in the order in which the host sees them.

    These strings are stored in hosts' projects, in preset files and in the page's
    relays, so they must never change.
*/
namespace ParameterIds
{
    inline constexpr const char* SPEED_PARAM      = "SPEED_PARAM";
    inline constexpr const char* DEPTH_PARAM      = "DEPTH_PARAM";
    inline constexpr const char* WAVEFORM_PARAM   = "WAVEFORM_PARAM";
    inline constexpr const char* SMOOTHING_PARAM  = "SMOOTHING_PARAM";
    inline constexpr const char* PAN_SYNC_PARAM   = "PAN_SYNC_PARAM";
    inline constexpr const char* TEMPO_SYNC_PARAM = "TEMPO_SYNC_PARAM";

    /** Every parameter ID carries this version hint. */
    inline constexpr int versionHint = 1;
}
