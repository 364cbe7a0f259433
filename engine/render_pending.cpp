#include "engine/Gyrex_FX_ZS2.h"

// Steps of the audio road whose concerns are built separately. Each is called by name from the
// block, the chunk renderer, the smoothing or the note handler; until its concern lands it does
// nothing, so the road runs end to end and stays silent.

void Gyrex_FX_ZS2::Process_OSCs(int /*voice*/, long /*count*/, bool /*isShownVoice*/) {}
void Gyrex_FX_ZS2::Set_New_Voice_Sync_Reset(int /*voice*/, int /*syncType*/) {}
void Gyrex_FX_ZS2::Deferred_Load_Chunk(float** /*out*/, long /*offset*/, long /*count*/) {}
void Gyrex_FX_ZS2::____RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(float /*x*/, float /*y*/, float /*p*/, float /*s*/,
                                                                 int /*frame*/)
{
}
