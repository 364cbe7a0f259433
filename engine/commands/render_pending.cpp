#include "engine/commands/command_core.h"

// A drawing gesture on the frame screen, called by name from the chunk renderer with the pen's
// position, its size and the frame: accepted and ignored, the frames stay as they are.

void Command_Core::RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(float /*x*/, float /*y*/, float /*p*/, float /*s*/,
                                                             int /*frame*/)
{
}
