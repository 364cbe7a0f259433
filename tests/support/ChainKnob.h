#pragma once

#include "engine/Gyrex_FX_ZS2.h"

namespace zendra_test
{
// A master-chain knob at rest: its value, and every engine-level record it feeds settled on it
// with no modulation, as the knob feed leaves a record once its ramp is over.
inline void settle_chain_knob(Gyrex_FX_ZS2& engine, int k, float v)
{
    engine.host_mirror.knob_value[k] = engine.host_mirror.knob_previous[k] = v;
    for (int p = 0; p < Effects_Chain::kChainParameterCount; ++p)
    {
        if (Effects_Chain::kChainKnob[p] != k) continue;
        Internal_Parameter& r = engine.modulation.destination_record[Effects_Chain::kChainCode[p]];
        r.value = r.smoothed = v;
        r.step = 0.0f;
        r.stride = 0;
        r.modulated = false;
        r.mod[0] = 0.0f;
    }
}
} // namespace zendra_test
