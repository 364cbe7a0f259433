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

// Movies.
void Command_Core::Command_644_647_Movies(COMMAND_POST*) {}

// Effect presets.
void Command_Core::Command_623_Save_Effect_Preset(COMMAND_POST*) {}
void Command_Core::Command_624_Load_Effect_Preset(COMMAND_POST*) {}

// Randomizer.


// --- services -----------------------------------------------------------------------------------

