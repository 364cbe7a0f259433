#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::____RV_Save_Global_Options() {}
