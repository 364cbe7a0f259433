#pragma once

#include <cstdint>

// One option record. Placeholder layout until the option table is built.
struct Option_type
{
    uint8_t in_use = 0;
    int32_t int_value = 0;
};
