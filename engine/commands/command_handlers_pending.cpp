#include "engine/commands/command_core.h"
#include "engine/tables/engine_tables.h"
#include "engine/command_codes.h"

#include <algorithm>
#include <cmath>

// Commands the engine accepts and ignores: the dispatch reaches each handler, and the handler
// leaves the engine as it is. Below them, services of the command core: the option switch read,
// the shown-LFO switch, and the LFO light, MIDI menu and MIDI screen refreshes, which send nothing.

// LFO selection, storage and recording.
void Command_Core::Command_571_Show_LFO(COMMAND_POST*) {}
void Command_Core::Command_591_592_Reset_Light_Drag(COMMAND_POST*) {}
void Command_Core::Command_593_596_Light_Drag(COMMAND_POST*) {}
void Command_Core::Command_597_598_Exchange_Lights(COMMAND_POST*) {}
void Command_Core::Command_599_Record_LFO(COMMAND_POST*) {}
void Command_Core::Command_648_649_Clean_Up_Sends(COMMAND_POST*) {}

// Step-sequencer editing.
void Command_Core::Command_604_607_Step_Editor(COMMAND_POST*) {}
void Command_Core::Command_609_612_Step_Arrows(COMMAND_POST*) {}

// Frame pen, frame view and frame-set operations.
void Command_Core::Command_614_622_Frame_View_Mouse(COMMAND_POST*) {}
void Command_Core::Command_625_Imported_Frames(COMMAND_POST*) {}
void Command_Core::Command_642_Frame_Operation(COMMAND_POST*) {}

// Movies.
void Command_Core::Command_644_647_Movies(COMMAND_POST*) {}

// Effect presets.
void Command_Core::Command_623_Save_Effect_Preset(COMMAND_POST*) {}
void Command_Core::Command_624_Load_Effect_Preset(COMMAND_POST*) {}

// Randomizer.
void Command_Core::Command_634_Randomize(COMMAND_POST*) {}

// Sound-file import.
void Command_Core::Command_643_Import_Sound_File(COMMAND_POST*) {}

// --- services -----------------------------------------------------------------------------------

void Command_Core::switch_to_lfo(int lfo)
{
    if (lfo < 0 || lfo > 4) return;
    shown_lfo = lfo;
    tables.send_new_lfo_frame_to_gui(lfo);
    poster.post_index(cmd::ShownLfo, 0, shown_lfo);
    refresh_all_destination();
}

void Command_Core::RV_Update_LFO_Light_State_STRAIGHT() {}
