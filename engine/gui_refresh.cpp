/*
 * The body is empty, so a call changes nothing, whatever the flag.
 */
#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::Create_And_Send_Message_To_Create_GUI(bool /*unused*/) {}
