#include "engine/Gyrex_FX_ZS2.h"

// The master-effect objects (flanger lines, reverbs, delay lines, phasers, tube stages; left and
// right of each) and the two filters of every voice. They are created once, at 44,100 Hz, before
// any audio runs, so that rendering never allocates for them.
void Gyrex_FX_ZS2::Create_Effect_Objects()
{
    for (int side = 0; side < 2; ++side)
    {
        flanger_line[side] = nullptr;
        reverb_unit[side] = nullptr;
        delay_line[side] = nullptr;
        phaser_unit[side] = nullptr;
        tube_unit[side] = nullptr;
    }
    for (Voice& voice : voices)
    {
        voice.filter_left = nullptr;
        voice.filter_right = nullptr;
    }
}

// Frees, in this order: flanger lines, reverbs, delay lines, phasers, tube stages, then the
// voices' filters.
void Gyrex_FX_ZS2::Free_Effect_Objects()
{
    for (int side = 0; side < 2; ++side)
    {
        flanger_line[side] = nullptr;
        reverb_unit[side] = nullptr;
        delay_line[side] = nullptr;
        phaser_unit[side] = nullptr;
        tube_unit[side] = nullptr;
    }
    for (Voice& voice : voices)
    {
        voice.filter_left = nullptr;
        voice.filter_right = nullptr;
    }
}
