#pragma once

#include <cstdint>

#include "engine/EngineConstants.h"

class FilterInt;

// One smoothed, modulatable sound parameter. `value` follows its knob through a per-sample ramp,
// `smoothed` follows `value` through a slew limiter, and `mod` holds the chunk's modulation
// (additive, neutral 0; multiplicative with neutral 1.0 for the three oscillator pitch records).
// Every field starts at zero: a new record is at rest and unmodulated.
struct Internal_Parameter
{
    bool modulated = false; // a send wrote into `mod` in this chunk
    int64_t read_index = 0; // samples stepped so far in the chunk (per-voice records only)
    int64_t stride = 0;     // 0: entry 0 of `mod` holds the whole chunk; 1: one entry per sample
    float mod[kChunkSize] = {};
    float value = 0.0f;        // 0..1, moves by `step` per stepped sample
    float step = 0.0f;         // per-sample change of `value` in this chunk
    float* output = nullptr;   // receives `smoothed` at every stepping
    float smoothed = 0.0f;     // 0..1, `value` after the slew limiter
    bool ramp2_active = false; // the second ramp carries an oscillator's pitch ratio
    float ramp2_step = 0.0f;
    float ramp2_value = 0.0f;
    float ramp2_output = 0.0f; // slew-limited `ramp2_value`; not clamped
    float slew = 0.0f;         // largest change of `smoothed` per stepped sample
    float ramp2_slew = 0.0f;   // largest change of `ramp2_output` per stepped sample
    bool auto_advance = false; // 1 for per-voice records, 0 for engine-level records
    float display_sum = 0.0f;  // last-sample modulation sum of a pitch record, for the editor's traces
};

// One of a voice's eight generators: OSC 1, OSC 2, OSC 3, LFO A..E.
struct Generator_Unit
{
    // The table the unit reads: OSC 1's frame set (frame_count frames), the oscillator's five
    // basic waveforms or the LFO's bank of 18 shape frames; copied from the engine at note start.
    float* frames = nullptr;
    int32_t frame_count = 0;
    float highest_frame = 0.0f; // frame_count - 1, as a float
    double phase_scale = 0.0;
    float engine_value = 0.0f; // the unit's float copied from the engine at note start

    Internal_Parameter pitch;    // pitch ratio (oscillators) or rate ratio (LFOs), with its second ramp
    float base_increment = 0.0f; // cycles per sample before the pitch ratio (note frequency / rate)

    // Records behind the pitch. OSC 1 uses all of them; OSC 2 and OSC 3 use the phase slot (their
    // running phase lives in their resamplers), level and pan; an LFO keeps its phase 0..1 here.
    Internal_Parameter phase;          // running phase between chunks
    Internal_Parameter frame_position; // OSC 1 frame position
    Internal_Parameter frame_start;    // OSC 1 "OSC 1 Start"
    Internal_Parameter level;
    Internal_Parameter pan;
    double unit_double = 0.0;
    Internal_Parameter effect_parameter; // OSC 1 frame-effect amount; OSC 2: a record nothing reads
};

// One AHDSR envelope of a voice. Copied whole by the envelope table builder.
struct Envelope_Unit
{
    Internal_Parameter output; // `value` = envelope level; `mod` receives the linear output
    Internal_Parameter curve;  // `mod` receives the curved output
    Internal_Parameter attack; // `value` = level added per sample
    int64_t hold_length = 0;   // samples
    int64_t hold_counter = 0;
    Internal_Parameter decay;   // `value` = level removed per sample
    Internal_Parameter release; // `value` = release rate
    Internal_Parameter sustain; // `value` = sustain level 0..1
    // 0 waiting, 1 ended, 2 attack, 3 hold, 4 decay, 5 sustain, 6 release, 7 release after an
    // interrupted attack.
    int32_t stage = 0;
    bool gate = false;         // 1 while the key is held
    int64_t start_offset = 0;  // samples until the note starts
    int64_t release_start = 0; // samples until the note-off takes effect, counted down while gate is 0
    float level_scale = 0.0f;  // factor of the linear output in stage 7; 1.0 at note start
};

// A voice taken for a new note while it still sounds: it fades out over `length` samples, ending
// `due` samples after the current chunk's start; then the note stored here (if any) starts on it
// at that sample.
struct Voice_Steal
{
    int64_t length = 0; // 0: not fading
    int64_t due = 0;
    int32_t note = -1; // the note waiting for the voice; -1 none
    float velocity = 0.0f;
    int32_t glide = -1;
    float detune = 0.0f;
    bool last_of_stack = true;
    int32_t glide_from = -1; // the note its glide starts from
    int64_t release = -1;    // its note-off came this many samples after its start; -1 none
};

constexpr int kGeneratorUnitCount = 8;
constexpr int kEnvelopeUnitCount = 3;
constexpr int kLfoSendCount = 15;
constexpr int kEnvelopeSendCount = 9;

// The complete per-note state of one of the engine's 16 voices. Plain data; it points to two
// filters that the engine owns.
struct Voice
{
    // Header.
    bool active = false;          // sounding; free for allocation when 0
    bool releasing = false;       // taken for stealing or release; not counted as held
    bool restart_pending = false; // a note (re)started the voice
    int64_t start_offset = -1;    // samples until the voice begins; rendered only while below 129
    int32_t note = 60;            // MIDI note 0..127, valid while active
    double glide_offset = 0.0;    // semitones, glides toward 0
    double glide_step = 0.0;      // change of glide_offset per sample
    float velocity = 1.0f;        // note-on velocity / 127

    // OSC 1, OSC 2, OSC 3, LFO A..E.
    Generator_Unit units[kGeneratorUnitCount];

    uint8_t envelope_flag = 0;
    Envelope_Unit envelopes[kEnvelopeUnitCount]; // A, B, C

    Internal_Parameter cutoff;    // resets to 0.5
    Internal_Parameter resonance; // resets to 0
    Internal_Parameter osc23_mix; // resets to 0.5
    int32_t param_block_word = 0;
    Internal_Parameter lfo_send[kLfoSendCount];           // LFO A..E sends 1..3, knobs 0..14
    Internal_Parameter envelope_send[kEnvelopeSendCount]; // envelope A..C sends 1..3, knobs 15..23
    Internal_Parameter amplitude;                         // resets to 0.5
    float snap_frequency = 0.5f;                          // slewed cutoff of the harmonic snapping
    Internal_Parameter sync_mix;                          // resets to 0.5

    // Tail.
    FilterInt* filter_left = nullptr;
    FilterInt* filter_right = nullptr;
    int64_t age = 0;            // counts down by the chunk length; the smallest value is the oldest voice
    int64_t osc2_pitch_key = 0; // last pitch handed to the OSC 2 resampler plus the waveform index
    int64_t osc3_pitch_key = 0;
    int32_t tail_word = 0;
    float detune = 0.0f; // semitones added to every oscillator's pitch (unison spread)
    bool last_note_flag = false;
    Voice_Steal steal;

    Generator_Unit& osc1() { return units[0]; }
    Generator_Unit& osc2() { return units[1]; }
    Generator_Unit& osc3() { return units[2]; }
    Generator_Unit& lfo(int k) { return units[3 + k]; }

    // Every smoothed-parameter record is zero; header, unit headers, envelope state and tail keep
    // their initialisers until the engine's per-voice reset.
    Voice() = default;

    // The first-time reset: free, no note, no tables, envelope outputs at 0, the filter pointers
    // cleared (the engine then hands the voice its filters).
    void Reset_For_Init();
};

// Count check: 8 units of 7 records, 3 envelopes of 6, and 29 further records make 103.
constexpr int kVoiceInternalParameterCount =
    kGeneratorUnitCount * 7 + kEnvelopeUnitCount * 6 + 3 + kLfoSendCount + kEnvelopeSendCount + 1 + 1;
static_assert(kVoiceInternalParameterCount == 103, "a voice holds 103 smoothed parameters");
