#include "engine/Gyrex_FX_ZS2.h"

// Steps of the preset load that reset state owned by the audio road.

void Gyrex_FX_ZS2::Empty_Scheduled_Host_Changes()
{
    scheduled_change_count = 0;
}

// The LFO recorder and the sequencers restart from their start values, so that a preset never
// inherits the previous sound's play state: the note stack is empty, the sequencers idle, the
// chaos histories neutral, the recorder points at no parameter.
void Gyrex_FX_ZS2::Reset_Play_State_Before_Load()
{
    for (int k = 0; k < kLfoCount; ++k)
    {
        lfo_trace_period[k] = 10000.0;
        lfo_per_sample[k] = false;
        seq_position[k] = 0;
        seq_step[k] = 0;
        seq_on_offset[k] = seq_off_offset[k] = 0;
        seq_pending_velocity[k] = 0;
        seq_current_note[k] = -1;
        seq_pending_on[k] = seq_pending_off[k] = -1;
        seq_pending_glide[k] = -1;
    }
    lfo_per_sample_any = false;
    Reset_Chaos_Generators();
    for (auto& row : chaos_generator)
        for (Chaos_Generator& generator : row)
            for (float& y : generator.history)
                y = 0.5f;
    recorder_work_flag = 1;
    recorder_work_level = 0.01f;
    for (int32_t& slot : note_stack)
        slot = kEmptyStackSlot;
    for (int32_t& mark : held_mark)
        mark = -1;
    stack_count = 0;
    host_tempo = 120.0;
    time_signature_ratio = 1.0;
    for (float& zoom : env_zoom)
        zoom = kEnvelopeZoomStart;
    env_zoom_smoothed = kEnvelopeZoomStart;
    recorder_work_int = 1900;
    recorder_countdown = 2000;

    // The recorder's memory of the last gesture and the last host change it follows.
    recorder_previous_index = -1;
    recorder_previous_value = 0.0f;
    recorder_gesture_number = 0;
    recorder_last_slot = 0;
    last_host_index = -1;
    last_host_value = 0.0f;
}

void Gyrex_FX_ZS2::Release_Held_Key_After_Load()
{
    held_note = -1;
}

// The effects were just cleared, so no clear request is left pending; the editor is told the
// sound is unmodified.
void Gyrex_FX_ZS2::Reset_Render_Flags_After_Load()
{
    clear_reverb_request = false;
    clear_delay_request = false;
    clear_multi_effect_request = false;
    preset_modified = 0;
    preset_modified_changed = 1;
}
