// Engine members of the audio road: block-level state, MIDI input and learn, the chunk renderer,
// per-voice parameter smoothing, note handling and voice allocation, and the knob feed.
// Included inside the body of class Gyrex_FX_ZS2.

// --- block processing ---------------------------------------------------------------------------
// Tempo from the host is taken only while finite and within this range (beats per minute).
static constexpr double kMinHostTempo = 1.0;
static constexpr double kMaxHostTempo = 1000.0;
// A note-start marker that no sample offset takes; set after every block.
static constexpr int32_t kNoNoteStartMarker = 12302202;

double previous_tempo = 120.0;  // tempo of the block before (the tempo itself is `host_tempo`)
bool free_running_flag = false; // this block did not follow the host position
bool sequencer_flag = false;    // some LFO is in the note-sequencer shape

// Knob-movement recorder: per 1/1,024 of a bar the host index moved, its value, the gesture
// number and 1.0 when recorded in step with the host.
float recorder_host_index[kFrameSize] = {};
float recorder_value[kFrameSize] = {};
float recorder_gesture[kFrameSize] = {};
float recorder_in_step[kFrameSize] = {};
int32_t recorder_previous_index = -1;
float recorder_previous_value = 0.0f;
int32_t recorder_gesture_number = 0;
int64_t recorder_countdown = 2000;
int64_t recorder_last_slot = 0;
// Further start values of the recorder's working state, restarted with it before every load.
uint8_t recorder_work_flag = 1;
float recorder_work_level = 0.01f;
int32_t recorder_work_int = 1900;

// Block selectors (with their modulation): OSC 1 frame effect 0..8, OSC 2/3 waveforms 0..4.
int32_t osc1_frame_effect_selector = 0;
int32_t osc2_waveform_selector = 0;
int32_t osc3_waveform_selector = 0;

// Glide bookkeeping between blocks.
int32_t saved_glide_from_note = -1;
int32_t last_note_start_marker = kNoNoteStartMarker;

// Block steps that the processor calls in order (n = block length in samples).
void Block_Editor_Lights(long n);
void Block_Clear_Requests();
void Block_Update_Sequencer_Flag();
// hasPlayHead false: free-running at 120 BPM, ratio 1.0. Otherwise the reported values; a tempo
// or ratio that is not finite or out of range keeps the last good one.
void Block_Transport(bool hasPlayHead, double reportedTempo, int reportedNumerator, int reportedDenominator,
                     double reportedSeconds, long n);
void Block_Knob_Recorder(long n);
void Block_Selectors();
void Block_Note_Bookkeeping();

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

// --- chunk renderer -----------------------------------------------------------------------------
int64_t fm_sub_block = 16;
int64_t filter_sub_block = 4;
bool frame_publish_flag = true;
float global_tuning = 0.0f; // semitones

// Envelope page scale in pixels per second; loads restart it at kEnvelopeZoomStart.
static constexpr float kEnvelopeZoomStart = 13.6f;
float env_zoom[3] = {};
float env_zoom_smoothed = 0.0f;

int32_t rendered_voice_count = 0;
bool first_voice_pending = true;
float voice_left[kChunkSize] = {};
float voice_right[kChunkSize] = {};
int32_t last_allocated_voice = 0;

float spread_ring[200] = {};
int32_t spread_length = 0; // 0..99
int32_t spread_position = 0;
int32_t spread_setting = 0;

bool silence_latch = false;
bool oscillator_view_dirty = false;

float pen_x = 0.0f, pen_y = 0.0f;
float pen_previous_x = -1.0f, pen_previous_y = -1.0f;
float play_position = 0.0f, play_position_previous = 0.0f;
bool mod_pen_active = false;

// Renders one chunk of 1..128 samples into out[0] and out[1] from `offset` on (writes, not adds).
void process_Less_Than_32(float** out, long offset, long count);
void Chunk_Envelope_Zoom(long n);
void Chunk_Stereo_Spread(float* right, long n);
void Chunk_Pen(long n);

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
Internal_Parameter destination_record[kDestinationCount];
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

// --- note handling and voice allocation ---------------------------------------------------------
static constexpr int64_t kStealAgeCap = 50000;
// Note-offs and forced stops under LEGATO take effect this many samples later.
static constexpr long kLegatoReleaseDelay = 129;

int32_t glide_from_note = -1; // the note the next glide starts from; -1 none
float displayed_osc1_start = 0.0f;

void processMIDI_Notes(int note, int status, int velocity, long offset, int glide);

// Voice stealing. A stolen voice fades out over about 3 ms from the new note's own sample; a note
// that finds no free voice waits on the voice it took and starts when the fade ends.
static constexpr double kStealFadeSeconds = 0.003;
// The voice to take: the quietest whose key is released, else the oldest held one (ties: the
// lowest number). With `anyVoice`, also voices already fading (the one that ends first wins) and
// voices stolen before; -1 when none is left.
int Steal_Victim(bool anyVoice) const;
// Starts voice v's fade at sample `offset` of the current chunk (no fade when it has not begun to
// sound by then). Returns false when the voice can be taken at once.
bool Steal_Fade_Start(int v, long offset);
// Note-on with no free voice: the note waits on a stolen voice.
void Steal_For_Note(int note, long offset, float velocity, int glide);
// Scales the voice's chunk buffers by its fade (n samples).
void Steal_Fade_Apply(int v, long n);
// After the voice's pass in a chunk: when its old note is over, starts the waiting note on it at
// its sample, rendering the rest of this chunk when it begins inside it.
void Steal_Finish(int v, float** out, long offset, long n);
// One voice's pass through the chunk: modulation, oscillators, fade, added into `out`.
void Render_Voice(int v, float** out, long offset, long n);
void Set_New_Voice(int voice, long offset, int note, float velocity, int glide, float detune, bool lastOfStack);
void Apply_Glide_Rule(Voice& v, int from, int note, bool allowed);
float Start_Pitch_Ratio(int voice, int osc, bool withRanges);
// Note start: the voice's copies of the engine's frame set, waveform tables and shape banks.
void Set_New_Voice_Unit_Tables(int voice, int syncType);
// Note start: both voice filters back to their note-start state.
void Reset_Voice_Filters(int voice);
// Pitch ratio of S semitones: 1.0 for exactly 0, else the table read with interpolation.
float Semitone_Ratio(double semitones) const;
int Maximum_Polyphony() const;
int Envelope_Mode(int e) const;
float Portamento_Value() const;
float Bend_Value() const
{
    return destination_record[89].value;
}
float Speeder_Value() const;

// LFO period factors per rate bucket (note-tied 0..10, bars 11..43).
// clang-format off
static constexpr double kLfoRate[44] = {
    0.25, 0.375, 0.5, 0.75, 1.0, 1.0, 1.3333333333333333, 1.6666666666666667, 1.8333333333333333, 2.0, 2.0,
    0.0078125, 0.010416666666640624, 0.01171875, 0.015625, 0.02083333333328125, 0.0234375, 0.03125,
    0.0416666666665625, 0.046875, 0.0625, 0.083333333333125, 0.09375, 0.125, 0.16666666666625, 0.1875, 0.25,
    0.3333333333325, 0.375, 0.5, 0.666666666665, 0.75, 1.0,
    2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 12.0, 16.0, 24.0, 32.0};
// clang-format on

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

// --- steps the block, the chunk renderer and the note handler call by name ---------------------
void Process_OSCs(int voice, long count, bool isShownVoice);
// Note start, sync types below 3: the oscillators' coupling buffer starts from 0.
void Set_New_Voice_Sync_Reset(int voice, int syncType);
void IP_Decide_Trace_Mode();
void IP_LFO_Send_Step(int voice, int lfo, long count);
void IP_Envelope_Step(int voice, int e, long count);
void IP_Advance_Traces();
void Note_Sequencer_Step(long count);
void Note_Sequencer_Clock_Advance(long count);
void Deferred_Load_Chunk(float** out, long offset, long count);
void RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(float x, float y, float p, float s, int frame);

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

// Start values of the arrays above that are not zero; runs while the engine is constructed.
void Render_Set_Defaults();
struct Render_Defaults
{
    explicit Render_Defaults(Gyrex_FX_ZS2& engine) { engine.Render_Set_Defaults(); }
};
Render_Defaults render_defaults{*this};
