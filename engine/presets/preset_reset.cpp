#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

// Steps of the preset load that reset state owned by the audio road.

void Preset_Store::Empty_Scheduled_Host_Changes()
{
    notes.scheduled_change_count = 0;
}

// The LFO recorder and the sequencers restart from their start values, so that a preset never
// inherits the previous sound's play state: the note stack is empty, the sequencers idle, the
// chaos histories neutral, the recorder points at no parameter.
void Preset_Store::Reset_Play_State_Before_Load()
{
    for (int k = 0; k < Engine_Tables::kLfoCount; ++k)
    {
        modulation.lfo_trace_period[k] = 10000.0;
        modulation.lfo_per_sample[k] = false;
        modulation.seq_position[k] = 0;
        modulation.seq_step[k] = 0;
        modulation.seq_on_offset[k] = modulation.seq_off_offset[k] = 0;
        modulation.seq_pending_velocity[k] = 0;
        modulation.seq_current_note[k] = -1;
        modulation.seq_pending_on[k] = modulation.seq_pending_off[k] = -1;
        modulation.seq_pending_glide[k] = -1;
    }
    modulation.lfo_per_sample_any = false;
    modulation.Reset_Chaos_Generators();
    for (auto& row : modulation.chaos_generator)
        for (Modulation::Chaos_Generator& generator : row)
            for (float& y : generator.history)
                y = 0.5f;
    block_state.recorder_work_flag = 1;
    block_state.recorder_work_level = 0.01f;
    for (int32_t& slot : notes.note_stack)
        slot = Note_Input::kEmptyStackSlot;
    for (int32_t& mark : notes.held_mark)
        mark = -1;
    notes.stack_count = 0;
    block_state.host_tempo = 120.0;
    block_state.time_signature_ratio = 1.0;
    for (float& zoom : voice_engine.env_zoom)
        zoom = Voice_Engine::kEnvelopeZoomStart;
    voice_engine.env_zoom_smoothed = Voice_Engine::kEnvelopeZoomStart;
    block_state.recorder_work_int = 1900;
    block_state.recorder_countdown = 2000;

    // The recorder's memory of the last gesture and the last host change it follows.
    block_state.recorder_previous_index = -1;
    block_state.recorder_previous_value = 0.0f;
    block_state.recorder_gesture_number = 0;
    block_state.recorder_last_slot = 0;
    host_mirror.last_host_index = -1;
    host_mirror.last_host_value = 0.0f;
}

void Preset_Store::Release_Held_Key_After_Load()
{
    modulation.held_note = -1;
}

// The effects were just cleared, so no clear request is left pending; the editor is told the
// sound is unmodified.
void Preset_Store::Reset_Render_Flags_After_Load()
{
    chain.clear_reverb_request = false;
    chain.clear_delay_request = false;
    chain.clear_multi_effect_request = false;
    preset_modified = 0;
    preset_modified_changed = 1;
}
