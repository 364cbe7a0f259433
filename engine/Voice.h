#pragma once

#include <cstdint>

class FilterInt;

// One smoothed, modulatable sound parameter for one chunk of at most 128 samples: a value 0..1
// that follows its knob through a per-sample ramp and a slew limiter, and a per-chunk modulation
// table (additive, neutral 0; multiplicative, neutral 1.0, for the oscillator pitches).
struct Internal_Parameter
{
    bool modulated = false;    // carries a modulation table in this voice pass
    int64_t read_index = 0;    // samples stepped so far in the chunk (per-voice records only)
    int64_t stride = 0;        // 0: mod[0] holds the whole chunk; 1: one entry per sample
    float mod[128] = {};       // modulation of sample t is mod[t * stride]
    float value = 0.0f;        // 0..1
    float step = 0.0f;         // per-sample change of value
    float* output = nullptr;   // receives smoothed at every stepping
    float smoothed = 0.0f;     // value after the slew limiter, 0..1
    bool ramp2_active = false; // second ramp in use (oscillator pitch ratios)
    float ramp2_step = 0.0f;
    float ramp2_value = 0.0f;
    float ramp2_output = 0.0f;
    float slew = 0.0f;         // largest change of smoothed per stepping
    float ramp2_slew = 0.0f;   // largest change of ramp2_output per stepping
    bool auto_advance = false; // 1 for per-voice records, 0 for engine-level records
    float display_sum = 0.0f;  // editor trace of pitch records
};

// One generator unit of a voice: OSC 1..3 or LFO A..E.
struct Voice_Unit
{
    const float* table = nullptr; // frame set, waveform table or LFO shape bank
    int32_t frame_count = 0;
    float highest_index = 0.0f;
    double phase_scale = 0.0;
    float engine_float = 0.0f;
    Internal_Parameter pitch;     // pitch or rate ratio, with its second ramp
    float base_increment = 0.0f;  // per-sample phase increment before modulation
    Internal_Parameter params[5]; // params[0] keeps the running phase between chunks
    double extra = 0.0;
    Internal_Parameter further;
};

// One AHDSR envelope of a voice.
struct Envelope_Unit
{
    Internal_Parameter output;      // linear output table; value = level
    Internal_Parameter curve;       // curved output table
    Internal_Parameter attack_rate; // value = level added per sample
    int64_t hold_length = 0;
    int64_t hold_counter = 0;
    Internal_Parameter decay_rate;
    Internal_Parameter release_rate;
    Internal_Parameter sustain_level;
    int32_t stage = 0;         // 0 waiting, 1 ended, 2 attack, 3 hold, 4 decay, 5 sustain, 6/7 release
    bool gate = false;         // 1 while the key is held
    int64_t start_offset = 0;  // samples until the note starts
    int64_t release_start = 0; // samples until the note-off takes effect
    float level_scale = 1.0f;
};

// One voice's state.
struct Voice
{
    bool active = false;
    bool releasing = false;
    bool restart_pending = false;
    int64_t start_offset = -1;
    int32_t note = 60;
    double glide_offset = 0.0; // semitones, glides toward 0
    double glide_step = 0.0;   // change of glide_offset per sample
    float velocity = 1.0f;     // 0..1

    Voice_Unit units[8]; // OSC 1, OSC 2, OSC 3, LFO A..E

    uint8_t envelope_flag = 0;
    Envelope_Unit envelopes[3]; // A, B, C

    Internal_Parameter group_front[3];
    int32_t group_field = 0;
    Internal_Parameter group_params[25];
    float snap_frequency = 0.5f;
    Internal_Parameter group_last;

    FilterInt* filter_left = nullptr;
    FilterInt* filter_right = nullptr;
    int64_t age = 0;
    int64_t osc2_pitch_key = 0;
    int64_t osc3_pitch_key = 0;
    int32_t tail_field = 0;
    float detune = 0.0f;
    bool last_note_flag = false;
};
