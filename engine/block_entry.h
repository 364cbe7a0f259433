#pragma once

#include "engine/EngineConstants.h"

// What the plug-in shell hands the engine at the start of each audio block, in plain values: the
// host's parameter values, the transport and the block's shape.

// The host's transport as the play head reported it; without a play head the engine runs free at
// 120 BPM in 4/4.
struct Host_Transport
{
    bool play_head = false;
    double tempo = 120.0; // BPM as reported; the engine keeps its last good tempo when this is not
    int numerator = 4;
    int denominator = 4;
    double seconds = 0.0; // host position
};

struct Host_Block_Input
{
    // Normalised (0..1) value of each host parameter; an entry whose usable flag is false (no such
    // parameter, or a value that is not finite) leaves the engine's value as it is.
    float host_value[kHostParamCount] = {};
    bool host_value_usable[kHostParamCount] = {};
    Host_Transport transport;
    int samples = 0;
    bool editor_open = false;
};
