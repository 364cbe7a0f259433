#pragma once

#include <cstdint>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"

class Engine_Tables;
class Option_Settings;
class Host_Mirror;
class Block_State;
class Voice_Engine;
class Modulation;
class Command_Core;

// Note input and MIDI learn: the note stack, velocities and sustain marks, the scheduled host
// changes of learnt controllers, pitch-bend ranges and the learn table.
class Note_Input
{
public:
    Note_Input(Engine_Tables& tables_, Option_Settings& settings_, Host_Mirror& host_mirror_, Block_State& block_state_,
               Voice_Engine& voice_engine_, Modulation& modulation_, Command_Core& command_core_, POST_COMMAND& poster_)
        : tables(tables_), settings(settings_), host_mirror(host_mirror_), block_state(block_state_),
          voice_engine(voice_engine_), modulation(modulation_), command_core(command_core_), poster(poster_)
    {
    }
    Note_Input(const Note_Input&) = delete;
    Note_Input& operator=(const Note_Input&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Host_Mirror& host_mirror;
    Block_State& block_state;
    Voice_Engine& voice_engine;
    Modulation& modulation;
    Command_Core& command_core;
    POST_COMMAND& poster;

    // Pitch-bend ranges in semitones (both positive).
    float bend_up_range = 36.0f;
    float bend_down_range = 36.0f;
    // MIDI-learn table and state.
    int param_controller[kHostParamCount] = {}; // -1 none (set by MIDI_Learn_Set_Defaults)
    int param_channel[kHostParamCount] = {};
    float param_range_low[kHostParamCount] = {};
    float param_range_high[kHostParamCount] = {};
    int learn_state = -1;
    int learn_param = -1;
    float learn_captured_value = 0.0f;
    // Value of each parameter noted when ALT went down (range capture).
    float range_capture_start[kHostParamCount] = {};
    // Hold (sustain) engaged; the next block releases the held notes when requested.
    bool hold_on = false;
    bool hold_release_request = false;

    // --- MIDI input and MIDI learn ------------------------------------------------------------------
    static constexpr int32_t kEmptyStackSlot = 200;
    static constexpr int32_t kMaxStackedNotes = 120;
    static constexpr int32_t kScheduledChangeSlots = 512;
    static constexpr int64_t kMaxScheduledChanges = 511;
    static constexpr int32_t kLearnPitchBend = 128;
    static constexpr int32_t kLearnChannelPressure = 129;

    struct Scheduled_Change
    {
        int64_t index = 0;  // host index
        int64_t offset = 0; // samples still to wait
        float value = 0.0f;
    };

    int32_t note_stack[128]; // held notes in press order, packed from slot 0; 200 = empty
    int32_t stack_count = 0;
    int32_t last_stack_note = -1;
    int32_t note_velocity[128] = {};
    int32_t held_mark[128]; // 1 = the note's release waits for the sustain pedal (`hold_on`)
    int32_t last_received_note = -1;

    // MIDI learn reads the command state's tables: `param_controller` (0..127 a control change,
    // 128 pitch bend, 129 channel pressure, -1 none), `param_channel` (0..15) and the normalised host
    // values at controller values 0 and 127 (`param_range_low`, `param_range_high`); `learn_state`
    // (1 armed, 2 learned, 5 random binding) and `learn_param` (-1 no selection).

    Scheduled_Change scheduled_changes[kScheduledChangeSlots];
    int64_t scheduled_change_count = 0;

    // One event of the block's MIDI (its bytes and its sample offset in the block).
    void MIDI_Process_Event(const uint8_t* data, int size, long offset);
    // After the block's last event: the editor's pending sustain release.
    void MIDI_After_Events();
    void MIDI_Dispatch_Note(int note, bool noteOn, int velocity, long offset);
    void MIDI_Controller(int id, int channel, int value, bool isControlChange, long offset);
    void MIDI_Random_Binding(int id, int channel);
    void MIDI_Release_Held_Notes(long offset);
    // Note-off with the sequencer on: every voice stops and the five sequencers restart from their
    // first step, at the event's offset in the block.
    void MIDI_Stop_Sequenced(long offset);
    // The five sequencers' position, step and pending note offsets back to their start at `position`
    // (negative: that many samples into the block before the first step).
    void MIDI_Restart_Sequencers(int64_t position);
    void MIDI_Apply_Learned(int hostIndex, float value, long offset);
    // Start values of the arrays above that are not zero; runs while the engine is constructed.
    void Render_Set_Defaults();
    // No controller learnt, learn ranges 0..1.
    void MIDI_Learn_Set_Defaults();
};
