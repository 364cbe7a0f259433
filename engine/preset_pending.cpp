#include "engine/Gyrex_FX_ZS2.h"

// Steps of the preset load that reset state owned by the audio road.

void Gyrex_FX_ZS2::Empty_Scheduled_Host_Changes()
{
    scheduled_change_count = 0;
}

// The LFO recorder's and the sequencers' working state; its owners fill this in.
void Gyrex_FX_ZS2::Reset_Play_State_Before_Load() {}

void Gyrex_FX_ZS2::Release_Held_Key_After_Load()
{
    held_note = -1;
}

// The renderer's flags that restart after a load; its owner fills this in.
void Gyrex_FX_ZS2::Reset_Render_Flags_After_Load() {}
