#include "engine/Gyrex_FX_ZS2.h"

// Steps of the preset load that reset state owned by other concerns (the MIDI input, the chunk
// renderer, the LFO recorder and the master effects). Each is called by name at its place in the
// load; until its owner fills it in, it leaves that state as it is.

void Gyrex_FX_ZS2::Empty_Scheduled_Host_Changes() {}
void Gyrex_FX_ZS2::Reset_Play_State_Before_Load() {}
void Gyrex_FX_ZS2::Release_Held_Key_After_Load() {}
void Gyrex_FX_ZS2::Clear_Effect_State() {}
void Gyrex_FX_ZS2::Reset_Render_Flags_After_Load() {}
