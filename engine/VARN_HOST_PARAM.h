#pragma once

#include <cstdint>

// One host parameter record: what the engine knows of host index `index`. The framework
// parameter the host sees belongs to the shell, which creates records of a derived type through
// Engine_Host; an engine without a shell makes plain records. The processor owns the records;
// once registered, the framework parameters belong to the framework's processor.
struct VARN_HOST_PARAM
{
    virtual ~VARN_HOST_PARAM() = default;

    uint8_t in_use = 1;
    uint8_t is_choice = 0;
    int32_t index = 0;
    bool in_gesture = false;
    int32_t choice_count = 1;
    // The normalised value a host's reset to default gives back.
    float default_value = 0.5f;
};

// Frees a record whose framework parameter, if any, was never registered with a processor (an
// engine used on its own).
void delete_unregistered_host_param(VARN_HOST_PARAM* record);
