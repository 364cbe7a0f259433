#pragma once

#include <cstdint>

// One voice's state. Placeholder layout until the voice record is built.
struct Voice
{
    bool active = false;
};
