// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.
//
// Modulation: the AHDSR envelopes, the five LFOs with their chaos generators, the table of
// modulation destinations with the editor's value traces, and the note sequencer. The steps run
// inside the per-voice preparation (IP_Prepare_Interpolations) and the chunk renderer.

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
static const Destination_Info destination_info[kDestinationCount];

// A code outside 1..90 counts as "no destination".
static int Sanitize_Destination(int code)
{
    return code >= 1 && code < kDestinationCount ? code : 0;
}
// The three pitch destinations multiply their table (neutral 1.0); all others add (neutral 0).
static bool Is_Pitch_Destination(int code)
{
    return code == 23 || code == 36 || code == 41;
}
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
// `oc_trace` (the command core's pointers) point into this array.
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
Chaos_Generator chaos_generator[kVoiceCount][kLfoCount];
int chaos_drawn_index = 0; // display of the shown LFO's CHAOS frame
float chaos_drawn_value = 0.0f;

// Per LFO: the period the traces use (samples, at least 5,000) and whether it ran as an
// audio-rate oscillator in the last preparation. (`lfo_phase_shift`, the phase offset of shapes
// 0..10, is kept with the preset's fields.)
double lfo_trace_period[kLfoCount] = {5000.0, 5000.0, 5000.0, 5000.0, 5000.0};
bool lfo_per_sample[kLfoCount] = {};
bool lfo_per_sample_any = false;

// --- note sequencer -------------------------------------------------------------------------------
// The preset's `seq_key_pattern` maps the sequence key to one of the 129 sequences.
// shared: the step last played by the LFO shown in the editor.
int32_t shown_step = 0;

// Step length in samples of LFO k's sequencer at the current tempo.
int64_t Note_Sequencer_Step_Length(int lfo);
// Decides the pending note-off and note-on of every sequencer LFO for this chunk.
void Note_Sequencer_Schedule(long count);
void Note_Sequencer_Dispatch();
