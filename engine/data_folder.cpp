/*
 * Get_Folder_Path does nothing here, so calling it changes no state.
 */
#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::Get_Folder_Path() {}
