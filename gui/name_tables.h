#pragma once

#include "gui/GUI_Exchange.h"

// Fills the controller names (cc_name) and the host parameters' display names (param_name).
void fill_name_tables(GUI_Exchange& exchange);
