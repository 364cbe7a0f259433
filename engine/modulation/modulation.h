#pragma once

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/Voice.h"
#include "engine/tables/engine_tables.h"

class Engine_Tables;
class Option_Settings;
class Host_Mirror;
class Block_State;
class Voice_Engine;
class Preset_Store;
class Command_Core;

// Modulation: the per-voice parameter smoothing (ramp groups and records), the knob feed, the
// modulation destinations and value traces, the AHDSR envelopes, the LFOs with their chaos
// generators, and the note sequencers' play state.
class Modulation
{
public:
    Modulation(Engine_Tables& tables_, Option_Settings& settings_, Host_Mirror& host_mirror_, Block_State& block_state_,
               Voice_Engine& voice_engine_, Preset_Store& preset_store_, Command_Core& command_core_)
        : tables(tables_), settings(settings_), host_mirror(host_mirror_), block_state(block_state_),
          voice_engine(voice_engine_), preset_store(preset_store_), command_core(command_core_)
    {
    }
    Modulation(const Modulation&) = delete;
    Modulation& operator=(const Modulation&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Host_Mirror& host_mirror;
    Block_State& block_state;
    Voice_Engine& voice_engine;
    Preset_Store& preset_store;
    Command_Core& command_core;

    // LFO-light and envelope-light drag (-1 none).
    int lfo_drag_source = -1;
    int lfo_drag_target = -1;
    int envelope_drag_source = -1;
    int envelope_drag_target = -1;
    // Live modulation traces (1,024 points per knob / control) and their write positions.
    float* knob_trace = nullptr; // kKnobCount x 1024 when the renderer provides them
    float* oc_trace = nullptr;   // kControlCount x 1024
    int knob_trace_position[kKnobCount] = {};
    int oc_trace_position[kControlCount] = {};
    // Destination drags (command 582 / 583 start to end).
    uint8_t lfo_destination_drag = 0;
    int drag_lfo = 0;
    int drag_lfo_knob = 0;
    int drag_lfo_slot = 0;
    int drag_lfo_start_destination = 0;
    float drag_lfo_start_value = 0.5f;
    uint8_t envelope_destination_drag = 0;
    int drag_envelope = 0;
    int drag_envelope_knob = 0;
    int drag_envelope_slot = 0;
    int drag_envelope_start_destination = 0;
    float drag_envelope_start_value = 0.5f;
    uint8_t blink_changed = 0;
    // Current modulation offsets kept by the synthesis.
    float Get_LFO_Rate_Modulation(int lfo) const;
    float Get_LFO_Shape_Modulation(int lfo) const;
    float Get_Filter_Type_Modulation() const;
    float Get_Frame_Effect_Modulation() const;
    // Live state of the shown voice for the LFO screen cursor: speed (cycles per second), phase 0..1
    // and the note-sequencer step being played (-1 none).
    float Get_LFO_Live_Speed(int lfo, int voice) const;
    float Get_LFO_Live_Phase(int lfo, int voice) const;
    int Get_Sequencer_Step(int lfo) const;

    // --- modulation destinations --------------------------------------------------------------------

    // How a destination code is reached: the record kind, its ramp group, the switch it needs and the
    // value-trace slot it writes (knob k = slot k, other control c = slot 100 + c, -1 none).
    enum Destination_Kind : int8_t
    {
        kDestinationNone = 0,
        kDestinationVoice = 1,  // the voice's own record (reset by every preparation)
        kDestinationEngine = 2, // the engine-level record (only the shown voice writes it)
    };
    enum Destination_Condition : int8_t
    {
        kConditionNone = 0,
        kConditionOsc1 = 1, // OSC 1 switch on, or the sync coupling in use
        kConditionOsc2 = 2,
        kConditionOsc3 = 3,
        kConditionMultiEffect = 4, // multi-effect switch on (engine records: shown voice as well)
        kConditionDelay = 5,
        kConditionReverb = 6,
    };
    struct Destination_Info
    {
        Destination_Kind kind;
        int8_t group;
        Destination_Condition condition;
        int16_t trace_slot;
    };
    static const Destination_Info destination_info[Engine_Tables::kDestinationCount];

    // A code outside 1..90 counts as "no destination".
    static int Sanitize_Destination(int code)
    {
        return code >= 1 && code < Engine_Tables::kDestinationCount ? code : 0;
    }
    // The three pitch destinations multiply their table (neutral 1.0); all others add (neutral 0).
    static bool Is_Pitch_Destination(int code) { return code == 23 || code == 36 || code == 41; }
    // Level destinations: in the envelope path value + modulation never falls below 0.
    static bool Is_Level_Destination(int code)
    {
        return code == 22 || code == 35 || code == 40 || code == 73 || code == 74 || code == 79 || code == 82;
    }
    // The record behind `code` for voice `voice`, or null when the code is 0 or its condition fails
    // in this preparation (a switch is off, or an engine-level code outside the shown voice).
    Internal_Parameter* Destination_Target(int voice, int code);
    // Activates the record of `code` for this voice pass (neutral table, listed once in its group).
    void Destination_Activate(Internal_Parameter& target, int code, long count);

    // --- value traces ---------------------------------------------------------------------------------

    // 157 slots of 1,024 floats: 0..75 the knobs, 100..155 the other controls. `knob_trace` and
    // `oc_trace` point into this array.
    static constexpr int kTraceSlotCount = 157;
    static constexpr int kTraceControlSlot0 = 100;
    float value_trace[kTraceSlotCount][kFrameSize] = {};
    float trace_advance[kTraceSlotCount] = {};
    bool trace_written[kTraceSlotCount] = {};
    // Whether the traces are written in this preparation (the shown voice and a trace mode that
    // shows LFOs (`lfo`) or envelopes).
    bool Trace_Enabled(int voice, bool lfo) const;
    // Writes display value `value` into trace slot `slot`; `advance` is the slot's entries per chunk.
    void Trace_Write(int slot, float value, float advance);
    int& Trace_Position(int slot);

    // --- AHDSR envelopes ------------------------------------------------------------------------------

    // Adds envelope `envelope` of voice `voice` into `target` for destination `destination`, scaled by
    // the send record `send`; returns the send's display value for the traces.
    float IP_Generate_ADSR_to_table(int voice, int envelope, int destination, Internal_Parameter* send,
                                    Internal_Parameter* target, long count);
    // Recomputes parameter `parameter` (0 attack .. 5 velocity/key) of envelope `e` in every sounding
    // voice from its engine-level record (value plus modulation entry 0).
    void Envelope_Rate_Update(int e, int parameter);
    // Time unit of envelope e in seconds: 16, or one bar for the tempo-synced types.
    double Envelope_Time_Unit(int e) const;
    // Level added per sample for a stage of x^4 time units, at least `minimum` samples long.
    double Envelope_Rate(double x, double unit, double minimum) const;
    // Level scale W of envelope e for voice v.
    float Envelope_Level_Scale(int voice, int e) const;
    // The curves, read with linear interpolation at clamp(x, 0, 1) x 100.
    float Sustain_Curve(float x) const;
    float Decay_Curve(float x) const;
    // The envelope whose send reaches "AMP." (A when none does): its end ends the voice.
    int Amplitude_Envelope() const;

    // --- LFOs -----------------------------------------------------------------------------------------

    // The next sample (-1..1) of chaos generator `generator` (0..15) for LFO `lfo`; `speed` is the
    // LFO's period in samples.
    float Get_Chaos(int generator, int lfo, double speed);
    // Clears all chaos generators (engine initialisation and resets).
    void Reset_Chaos_Generators();

    struct Chaos_Generator
    {
        float last = 0.0f;       // last output
        float counter = 0.0f;    // position in the segment, two per sample
        float length = 0.0f;     // segment length (twice its duration in samples)
        float half_swing = 0.0f; // the segment moves from `last` toward last - 2 x half_swing
        float centre = 0.0f;
        float history[kChunkSize] = {}; // samples of this pass, replayed by the other sends
        int64_t index = 0;
        bool computed = false; // computed in this pass: later calls replay
    };
    Chaos_Generator chaos_generator[kVoiceCount][Engine_Tables::kLfoCount];
    int chaos_drawn_index = 0; // display of the shown LFO's CHAOS frame
    float chaos_drawn_value = 0.0f;

    // Per LFO: the period the traces use (samples, at least 5,000) and whether it ran as an
    // audio-rate oscillator in the last preparation. (`lfo_phase_shift`, the phase offset of shapes
    // 0..10, is kept with the preset's fields.)
    double lfo_trace_period[Engine_Tables::kLfoCount] = {5000.0, 5000.0, 5000.0, 5000.0, 5000.0};
    bool lfo_per_sample[Engine_Tables::kLfoCount] = {};
    bool lfo_per_sample_any = false;

    // --- note sequencer -------------------------------------------------------------------------------
    // The preset's `seq_key_pattern` maps the sequence key to one of the 129 sequences.
    // The step last played by the LFO shown in the editor.
    int32_t shown_step = 0;

    // Step length in samples of LFO k's sequencer at the current tempo.
    int64_t Note_Sequencer_Step_Length(int lfo);
    // Decides the pending note-off and note-on of every sequencer LFO for this chunk.
    void Note_Sequencer_Schedule(long count);
    void Note_Sequencer_Dispatch();

    // --- per-voice parameter smoothing --------------------------------------------------------------
    static constexpr int kRampGroupCount = 27;
    static constexpr int kRampListSize = 500;

    struct Ramp_Group
    {
        int32_t modulation_count = 0;
        int32_t ramp_count = 0;
        Internal_Parameter* modulation_list[kRampListSize] = {};
        Internal_Parameter* ramp_list[kRampListSize] = {};
    };
    Ramp_Group ramp_groups[kRampGroupCount];

    // Engine-level records, by destination code (only the codes whose record is engine-level are
    // used), and LFO A's own rate and shape records, which no send targets.
    Internal_Parameter destination_record[Engine_Tables::kDestinationCount];
    Internal_Parameter lfo_a_rate_record;
    Internal_Parameter lfo_a_shape_record;

    bool lfo_speeder_written = false; // a send wrote the speeder modulation in this preparation
    float lfo_speeder_modulation = 0.0f;
    float view_effect_parameter = -1.0f; // -1 = not modulated
    bool sync_in_use = false;
    int32_t trace_mode = -1;
    int64_t preparation_count = 0;

    void Interpolate_Once(int group);
    void IP_Prepare_Interpolations(int voice, long count, bool isShownVoice, bool unused = false);
    // Activates a record for this voice pass: neutral table, appended to the group's modulation list.
    void IP_Activate_Record(Internal_Parameter& record, int group, float neutral, long count);
    // Puts an oscillator pitch record on the group's ramp list for this voice pass, once: the second
    // ramp started for the chunk is then stepped with the group even when the knob feed found the
    // record at rest.
    void List_Pitch_Ramp(Internal_Parameter& record, int group);
    void IP_Reset_Voice_Records(int voice);
    void IP_Reset_Engine_Records();
    void Empty_Ramp_Groups();

    // Roles of the 42 per-voice records that every preparation resets.
    enum Voice_Record_Role
    {
        kOsc1Pitch,
        kOsc1FramePosition,
        kOsc1FrameStart,
        kOsc1Level,
        kOsc1Pan,
        kOsc1Effect,
        kOsc2Pitch,
        kOsc2Level,
        kOsc2Pan,
        kOsc2Extra,
        kOsc3Pitch,
        kOsc3Level,
        kOsc3Pan,
        kOsc23Mix,
        kAmplitude,
        kSyncMix,
        kCutoff,
        kResonance,
        kLfoSend0,                  // 15 LFO send records, knob order
        kEnvSend0 = kLfoSend0 + 15, // 9 envelope send records, knob order
        kVoiceRecordCount = kEnvSend0 + 9
    };
    Internal_Parameter& voice_record(int voice, int role);
    Internal_Parameter& lfo_rate_record(int lfo);
    Internal_Parameter& lfo_shape_record(int lfo);
    float& lfo_phase(int voice, int lfo);
    float& lfo_phase_increment(int voice, int lfo);

    // --- knob feed ----------------------------------------------------------------------------------
    void Knob_Feed(int voice);
    void Knob_Feed_One(int voice, int knob, bool restart, float threshold);
    // Returns the record a knob feeds in this voice, with its group and slew; null for knobs that
    // feed no record (the envelope knobs are handled apart).
    Internal_Parameter* Knob_Record(int voice, int knob, int& group, float& slew, float& threshold, bool& coarse);
    void Step_Group_1_Whole_Chunk(long n);
    void Osc1_Frame_Start_Update(int voice, long n);
    void Silence_Rest_Once();
    void Silence_Rest_Every_Chunk();
    // Puts the engine-level records fed by the effect, bend and level knobs at their knobs' values at
    // once (after a load, and at creation), so the first note never starts from a stale record.
    void Snap_Engine_Records_To_Knobs();
    void IP_Decide_Trace_Mode();
    void IP_LFO_Send_Step(int voice, int lfo, long count);
    void IP_Envelope_Step(int voice, int e, long count);
    void IP_Advance_Traces();
    void Note_Sequencer_Step(long count);
    void Note_Sequencer_Clock_Advance(long count);

    // --- play state of the note sequencers and the held key, shared with MIDI input and preset load --
    int32_t sequence_key[5] = {};
    int64_t seq_position[5] = {};
    int32_t seq_step[5] = {};
    int32_t seq_current_note[5] = {-1, -1, -1, -1, -1}; // the note each sequencer started last
    int32_t seq_pending_on[5] = {-1, -1, -1, -1, -1};
    int32_t seq_pending_off[5] = {-1, -1, -1, -1, -1};
    int64_t seq_on_offset[5] = {};
    int64_t seq_off_offset[5] = {};
    int32_t seq_pending_glide[5] = {-1, -1, -1, -1, -1};
    int32_t seq_pending_velocity[5] = {};
    int32_t held_note = -1;
};
