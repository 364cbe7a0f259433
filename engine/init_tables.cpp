#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::Init_All_Data()
{
    mono_scratch = new float[kMonoScratchSize]();
    Init_Host_Param_Maps();
    Zendra_Init_Preset_Option(0);
    Init_Global_Options();
}

void Gyrex_FX_ZS2::Free_All_Data()
{
    delete[] mono_scratch;
    mono_scratch = nullptr;
}
