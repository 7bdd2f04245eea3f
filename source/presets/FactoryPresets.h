#pragma once

#include "presets/PresetManager.h"

namespace FactoryPresets
{
    /** The ten built-in presets, in the order in which they are written. */
    std::vector<FactoryPreset> create();
}
