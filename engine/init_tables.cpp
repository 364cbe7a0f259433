/*
 * Allocates the zeroed scratch buffer, then fills host maps, options and effects; teardown frees
 * the effects before the buffer.
 */
#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::Init_All_Data()
{
    mono_scratch = new float[kMonoScratchSize]();
    Init_Host_Param_Maps();
    Zendra_Init_Preset_Option(0);
    Init_Global_Options();
    Create_Effect_Objects();
}

void Gyrex_FX_ZS2::Free_All_Data()
{
    Free_Effect_Objects();
    delete[] mono_scratch;
    mono_scratch = nullptr;
}
