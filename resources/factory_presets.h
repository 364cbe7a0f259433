#pragma once

// The factory presets that the embedded data archive installs, written at build time through the
// same version-16 writer the engine saves with.

#include "formats/preset_image.h"

#include <vector>

struct Factory_Preset
{
    const char* category; // folder under "Presets"
    const char* name;     // file name without ".zdr"
    void (*fill)(Preset_Image& image);
};

// Every factory preset, in archive order.
const std::vector<Factory_Preset>& factory_presets();

// The starting point of every factory sound: the engine's initial sound (envelope A on the
// amplifier, OSC 1 playing one sine frame, every other section off) with the default preset
// options, except that all 16 voices play.
void factory_base_image(Preset_Image& image);
