#pragma once

// The factory effect presets and movies that the embedded data archive installs, written at build
// time through the same writers the engine reads with.

#include "formats/effect_preset_file.h"

#include <vector>

struct Factory_Effect_Preset
{
    const char* name;      // file name without extension
    const char* extension; // ".mfx", ".dly", ".rvb" or ".eff"
    void (*fill)(Effect_Preset_File& preset);
};

// Every factory effect preset, in archive order.
const std::vector<Factory_Effect_Preset>& factory_effect_presets();
// A version-1 file holding the default preset options, every header word 0 but the LFO E
// settings (send neutral at 0.5, sine, a slow rate) and its first destination (old numbering).
void factory_effect_base(Effect_Preset_File& preset);

struct Factory_Movie
{
    const char* name; // file name without ".zmv"
    // Frame f (0 or 1) of the movie: 1,024 samples.
    void (*frame)(int f, float* samples);
};

constexpr int kFactoryMovieFrames = 2;
const std::vector<Factory_Movie>& factory_movies();
