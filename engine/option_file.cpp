/*
 * Defines three option methods with empty bodies, so calling them changes nothing.
 */
#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::____RV_Save_Global_Options() {}

void Gyrex_FX_ZS2::Zendra_Init_Preset_Option(int /*first_position*/) {}

void Gyrex_FX_ZS2::Init_Global_Options() {}
