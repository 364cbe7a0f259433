#include "engine/Gyrex_FX_ZS2.h"

// Minimal stand-ins for the editor-refresh operations and fields of neighbouring concerns that
// the host-parameter paths call; each posts at most the plain record the editor needs.

Gyrex_FX_ZS2::Host_Params_Neighbour_Init::Host_Params_Neighbour_Init(Gyrex_FX_ZS2& engine)
{
    for (int32_t& controller : engine.param_controller)
        controller = -1;
}

void Gyrex_FX_ZS2::update_OC_to_GUI(int c)
{
    if (c < 0 || c >= kControlCount) return;
    ___POST(true, 505, c, 0, 0, 0, control_value[c], 0, 0, c, 0, 0, nullptr, nullptr, nullptr);
}

void Gyrex_FX_ZS2::redraw_oscillator(bool) {}
void Gyrex_FX_ZS2::Update_All_Black_Zone() {}
void Gyrex_FX_ZS2::lfo_screen_repaint() {}
void Gyrex_FX_ZS2::refresh_all_destination() {}
void Gyrex_FX_ZS2::generate_all_message_for_blinking(bool) {}
