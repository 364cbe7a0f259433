/*
 * Brings the engine from bare members to a state in which it can render, and frees its heap
 * storage again. Init_All_Data runs from voices and lookup tables through the sample rate and note
 * tables to the frame set, players and effect objects, and leaves the option setup for last.
 * Free_All_Data releases what these steps allocated.
 */
#include "engine/Gyrex_FX_ZS2.h"

#include <cmath>

void Gyrex_FX_ZS2::Init_All_Data()
{
    voice_engine.mono_scratch = new float[kMonoScratchSize]();
    for (uint8_t& zone : tables.zone_on)
        zone = 1;

    for (Voice& voice : voice_engine.voices)
        voice.Reset_For_Init();

    tables.build_lookup_tables();

    host_mirror.Init_Host_Param_Maps();
    tables.fill_name_tables();

    tables.set_default_values();

    block_state.sample_rate = 44100.0;
    block_state.inverse_sample_rate = 1.0f / 44100.0f;
    block_state.sample_rate_ratio = 44100.0 * kSampleRateRatioFactor;
    block_state.inverse_sample_rate_ratio = 1.0 / block_state.sample_rate_ratio;
    block_state.Set_Sample_Rate(44100.0);
    // Equal temperament with A at n = 9: n = 69 gives 2^(60/12) * 13.75 = 440 Hz.
    for (int n = 0; n < Engine_Tables::kNoteCount; ++n)
        tables.note_frequency[n] = exp2f(static_cast<float>(n - 9) / 12.0f) * 13.75f;
    // Each threshold is the midpoint to the next note; the last note has no upper neighbour and
    // takes its own frequency.
    for (int n = 0; n < Engine_Tables::kNoteCount - 1; ++n)
        tables.note_threshold[n] = (tables.note_frequency[n] + tables.note_frequency[n + 1]) / 2.0f;
    tables.note_threshold[Engine_Tables::kNoteCount - 1] = tables.note_frequency[Engine_Tables::kNoteCount - 1];

    tables.create_frame_set();
    tables.build_shape_tables();
    tables.Create_Resampler_Players();
    chain.Create_Effect_Objects();

    settings.Zendra_Init_Preset_Option(0);
    settings.Init_Global_Options();
}

void Gyrex_FX_ZS2::Free_All_Data()
{
    tables.free_shape_cache();
    chain.Free_Effect_Objects();
    for (Voice& voice : voice_engine.voices)
    {
        voice.filter_left = nullptr;
        voice.filter_right = nullptr;
    }
    tables.Free_Resampler_Players();
    tables.free_frame_set();
    delete[] voice_engine.mono_scratch;
    voice_engine.mono_scratch = nullptr;
}
