#include "engine/Gyrex_FX_ZS2.h"

// Steps of the audio road whose concerns are built separately. Each is called by name from the
// block, the chunk renderer, the smoothing or the note handler; until its concern lands it does
// nothing, so the road runs end to end and stays silent.

void Gyrex_FX_ZS2::____RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(float /*x*/, float /*y*/, float /*p*/, float /*s*/,
                                                                 int /*frame*/)
{
}
