#include "engine/Gyrex_FX_ZS2.h"

// Steps of the preset load that reset state owned by the audio road.

void Gyrex_FX_ZS2::Empty_Scheduled_Host_Changes()
{
    scheduled_change_count = 0;
}

// The MIDI note stack starts empty; the LFO recorder's and the sequencers' other working values
// are their owners' to restart here.
void Gyrex_FX_ZS2::Reset_Play_State_Before_Load()
{
    for (int32_t& slot : note_stack)
        slot = kEmptyStackSlot;
    for (int32_t& mark : held_mark)
        mark = -1;
    stack_count = 0;
    Reset_Chaos_Generators();
}

void Gyrex_FX_ZS2::Release_Held_Key_After_Load()
{
    held_note = -1;
}

// The renderer's flags that restart after a load; its owner fills this in.
void Gyrex_FX_ZS2::Reset_Render_Flags_After_Load() {}
