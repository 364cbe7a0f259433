/*
 * Resets the engine's tables, options and preset store to their defaults, then overwrites the
 * frame buffer, LFO phases and key patterns by hand. The two refresh calls come last because they
 * work from the values set before them.
 */
#include "tests/support/InitialSound.h"

#include "engine/Gyrex_FX_ZS2.h"

#include <cmath>
#include <cstring>

namespace zendra_test
{
void restore_initial_sound(Gyrex_FX_ZS2& e)
{
    e.tables.set_default_values();
    e.settings.Zendra_Init_Preset_Option(0);
    e.preset_store.Fast_Init();
    for (int i = 0; i < kFrameSize; ++i)
        e.tables.frame_buffer[i] = std::sin(2.0f * 3.14159265f * static_cast<float>(i) / kFrameSize);
    // A second copy follows the first, so a read past the cycle's end carries on from its start.
    std::memcpy(e.tables.frame_buffer + kFrameSize, e.tables.frame_buffer, sizeof(float) * kFrameSize);
    e.tables.frame_count = 1;
    for (float& offset : e.preset_store.lfo_phase_shift)
        offset = 0.0f;
    for (auto& row : e.preset_store.seq_key_pattern)
        for (int32_t& pattern : row)
            pattern = 0;
    for (int32_t& key : e.modulation.sequence_key)
        key = 0;
    e.command_core.shown_lfo = 0;
    e.command_core.shown_envelope = 0;
    e.command_core.RV_Refresh_Zones();
    e.host_mirror.HOST_PARAM_update_value_after_preset_load();
}
} // namespace zendra_test
