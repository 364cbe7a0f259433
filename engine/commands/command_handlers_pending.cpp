#include "engine/commands/command_core.h"
#include "engine/tables/engine_tables.h"
#include "engine/command_codes.h"

#include <algorithm>
#include <cmath>

// Commands the engine accepts and ignores: the dispatch reaches each handler, and the handler
// leaves the engine as it is. Below them, services of the command core: the MIDI menu and MIDI
// screen refreshes, which send nothing.

// LFO selection, storage and recording.

// Step-sequencer editing.

// Frame pen, frame view and frame-set operations.
void Command_Core::Command_625_Imported_Frames(COMMAND_POST*) {}
void Command_Core::Command_642_Frame_Operation(COMMAND_POST*) {}

// Movies.
void Command_Core::Command_644_647_Movies(COMMAND_POST*) {}

// Effect presets.
void Command_Core::Command_623_Save_Effect_Preset(COMMAND_POST*) {}
void Command_Core::Command_624_Load_Effect_Preset(COMMAND_POST*) {}

// MIDI learn and the modifier keys.
void Command_Core::Command_641_Page_Change(COMMAND_POST*) {}
void Command_Core::Command_652_MIDI_Menu_States(COMMAND_POST*) {}
void Command_Core::Command_653_MIDI_Screen_Info(COMMAND_POST*) {}
void Command_Core::Command_654_MIDI_Learn_Edit(COMMAND_POST*) {}

// Options.
void Command_Core::Command_650_Set_Option(COMMAND_POST*) {}

// Randomizer.

// Sound-file import.
void Command_Core::Command_643_Import_Sound_File(COMMAND_POST*) {}

// --- services -----------------------------------------------------------------------------------

void Command_Core::generate_all_message_for_MIDI_menu(bool) {}
void Command_Core::send_midi_screen_info() {}
