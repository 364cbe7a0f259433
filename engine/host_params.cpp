#include "engine/Gyrex_FX_ZS2.h"

VARN_HOST_PARAM* Gyrex_FX_ZS2::get_host_Parameter(int /*index*/) { return nullptr; }

void Gyrex_FX_ZS2::HOST_PARAM_update_value_after_preset_load() {}

void Gyrex_FX_ZS2::Init_Host_Param_Maps() {}
