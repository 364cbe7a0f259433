/*
 * Loading a path always returns false, and the initial load changes nothing.
 */
#include "engine/Gyrex_FX_ZS2.h"

bool Gyrex_FX_ZS2::____RV_Load_Preset_EXEC(const char* /*path*/, bool /*withBrowserIndices*/) { return false; }

void Gyrex_FX_ZS2::Load_Initial_Preset() {}
