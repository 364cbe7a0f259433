#pragma once

#include <cstdint>

// One option record. Placeholder layout until the option table is built.
struct Option_type
{
    uint8_t in_use = 0;
    bool on = false;
    int32_t int_value = 0;
};
