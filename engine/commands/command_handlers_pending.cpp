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

// Randomizer.

// Sound-file import.
void Command_Core::Command_643_Import_Sound_File(COMMAND_POST*) {}

// --- services -----------------------------------------------------------------------------------

