/*
 * Holds the expected text of each factory preset file as a fixed table, pairing a file name stem
 * with its complete one-line content. Each text is a JSON object with a parameters object, then
 * version, plugin and factory fields. Inside parameters the keys run in code-point order, so
 * SMOOTHING_PARAM comes before SPEED_PARAM because M precedes P. The texts are meant to match
 * exactly, so spacing, key order and every digit count.
 */
#pragma once

/** The ten factory preset files as every instance must leave them: file name stem and
    exact one-line text, written out by hand from the preset table (members in code-point
    order of the IDs, each value the single-precision number with at most 15 decimals).
*/
namespace FactoryTexts
{
    /* One preset: both pointers refer to string literals with static storage, so entries need no
       ownership. */
    struct File
    {
        /* The stem carries no extension, and names may contain spaces and hyphens, as in Auto-Pan. */
        const char* name;
        /* Values show the float nearest the intended decimal: 0.3f is stored as 0.300000011920929,
           while 0.75 and 0.5 are exact in binary and print short. */
        const char* text;
    };

    /* Each text is split into three adjacent raw literals that the compiler joins into one line
       with no breaks; the space before each literal's closing delimiter keeps the separator
       between members. */
    inline const File files[] = {
        { "Default",
          R"({"parameters": {"DEPTH_PARAM": 0.75, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.300000011920929, )"
          R"("SPEED_PARAM": 0.221000000834465, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Slow Pulse",
          R"({"parameters": {"DEPTH_PARAM": 0.850000023841858, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.5, )"
          R"("SPEED_PARAM": 0.050000000745058, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Fast Chop",
          R"({"parameters": {"DEPTH_PARAM": 1.0, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.100000001490116, )"
          R"("SPEED_PARAM": 0.75, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.800000011920929}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Auto-Pan",
          R"({"parameters": {"DEPTH_PARAM": 0.800000011920929, "PAN_SYNC_PARAM": 1.0, "SMOOTHING_PARAM": 0.400000005960464, )"
          R"("SPEED_PARAM": 0.300000011920929, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Subtle",
          R"({"parameters": {"DEPTH_PARAM": 0.349999994039536, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.600000023841858, )"
          R"("SPEED_PARAM": 0.200000002980232, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Helicopter",
          R"({"parameters": {"DEPTH_PARAM": 0.899999976158142, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.050000000745058, )"
          R"("SPEED_PARAM": 0.59799998998642, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.200000002980232}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Vintage Amp",
          R"({"parameters": {"DEPTH_PARAM": 0.550000011920929, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.699999988079071, )"
          R"("SPEED_PARAM": 0.270999997854233, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Synced Sidechain",
          R"({"parameters": {"DEPTH_PARAM": 1.0, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.150000005960464, )"
          R"("SPEED_PARAM": 0.397000014781952, "TEMPO_SYNC_PARAM": 1.0, "WAVEFORM_PARAM": 1.0}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Wide Stereo",
          R"({"parameters": {"DEPTH_PARAM": 0.600000023841858, "PAN_SYNC_PARAM": 1.0, "SMOOTHING_PARAM": 0.449999988079071, )"
          R"("SPEED_PARAM": 0.094999998807907, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.200000002980232}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
        { "Glitch",
          R"({"parameters": {"DEPTH_PARAM": 1.0, "PAN_SYNC_PARAM": 0.0, "SMOOTHING_PARAM": 0.0, )"
          R"("SPEED_PARAM": 0.898999989032745, "TEMPO_SYNC_PARAM": 0.0, "WAVEFORM_PARAM": 0.600000023841858}, )"
          R"("version": "1.0.0", "plugin": "Quivera", "factory": true})" },
    };
}
