#pragma once

#include <cstdint>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "engine/Voice.h"
#include "engine/random_source.h"

class Engine_Tables;
class Option_Settings;
class Host_Mirror;
class Block_State;
class Note_Input;
class Modulation;
class Effects_Chain;
class Preset_Store;
class Command_Core;
class File_Jobs;

// The voices and their render: note starts and voice stealing, the chunk renderer, OSC 1 frames,
// OSC 2 / OSC 3 players and their couplings, the frame effects and the output meters.
class Voice_Engine
{
public:
    Voice_Engine(Engine_Tables& tables_, Option_Settings& settings_, Host_Mirror& host_mirror_,
                 Block_State& block_state_, Note_Input& notes_, Modulation& modulation_, Effects_Chain& chain_,
                 Preset_Store& preset_store_, Command_Core& command_core_, File_Jobs& file_jobs_, POST_COMMAND& poster_)
        : tables(tables_), settings(settings_), host_mirror(host_mirror_), block_state(block_state_), notes(notes_),
          modulation(modulation_), chain(chain_), preset_store(preset_store_), command_core(command_core_),
          file_jobs(file_jobs_), poster(poster_)
    {
    }
    Voice_Engine(const Voice_Engine&) = delete;
    Voice_Engine& operator=(const Voice_Engine&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Host_Mirror& host_mirror;
    Block_State& block_state;
    Note_Input& notes;
    Modulation& modulation;
    Effects_Chain& chain;
    Preset_Store& preset_store;
    Command_Core& command_core;
    File_Jobs& file_jobs;
    POST_COMMAND& poster;

    // Held output peaks 0..1 kept by the chunk renderer.
    float output_meter_left = 0.0f;
    float output_meter_right = 0.0f;
    // 1 while at least one note sounds (chunk renderer).
    bool sound_active = false;
    // The voice whose state the editor displays.
    int shown_voice = 0;
    void Nice_Force_Stop_All_Voice();
    float RV_Process_Effect_Phase_no_verif(float phase, float amount, int slot);
    // The 16 voices.
    Voice voices[kVoiceCount];

    // The one generator behind every random draw of the engine (noise, chaos, unison spread,
    // desync, random binding, the noise shape); reseeded at every note start.
    RandomSource random_generator;
    // Mono scratch: the right channel while the host gives one channel.
    float* mono_scratch = nullptr; // kMonoScratchSize floats
    // Chunk sub-block sizes.
    int64_t chunk_sub_block_a = 4;
    int64_t chunk_sub_block_b = 4;

    // --- voice render --------------------------------------------------------------------------------

    // Process_OSCs(voice, count, shown) (declared below) renders `count` (1..128)
    // samples of voice `voice` (0..15) into voice_left / voice_right; every index 0..count-1 is
    // written. `shown`: the voice whose OSC 1 frame the frame view displays.

    // Raw oscillator signals of the voice being rendered (before level and pan): the modulators and
    // carriers of the couplings. Index t is sample t of the chunk.
    float osc1_out[kChunkSize] = {};
    float osc2_out[kChunkSize] = {};
    float osc3_out[kChunkSize] = {};

    // Pitch keys are (pitch, waveform) pairs; every key is at least 8, so the 0 a note start writes
    // matches no pair and forces the next pitch hand-over.
    static constexpr int64_t kPitchKeyFloor = -(int64_t(1) << 24);
    static int64_t Osc_Pitch_Key(long pitch, int waveform)
    {
        return (static_cast<int64_t>(pitch) - kPitchKeyFloor + 1) * 8 + waveform;
    }
    // Resampler pitch (1/65,536 octave) of a multiplier of 0.01..1,023 cycle samples per output sample.
    long Resampler_Pitch(float multiplier) const;
    // 2^(s/12) through the semitone table; exactly 0 gives 1.0, s is clamped to -80..80.
    float Osc_Semitone_Ratio(float semitones) const;

    // OSC 1 of the voice into osc1_out and (levelled, panned) voice_left / voice_right from s0 on.
    void Process_OSC1_Frames(int voice, long count, long s0, float gate, bool shown);
    // OSC 2 (oscillator 2) or OSC 3 (oscillator 3) into osc2_out / osc3_out; `modulator` is the FM
    // source signal (null when not frequency-modulated).
    void Render_Osc23(int voice, int oscillator, long count, long s0, const float* modulator);

    // Last OSC 1 frame read, for the frame view: frame index, frame coordinate and voice.
    int32_t osc1_display_frame = 0;
    float osc1_display_coordinate = 0.0f;
    int32_t osc1_display_voice = 0;

    // --- OSC 1 frame effects -------------------------------------------------------------------------

    static constexpr int kEffectSlotCount = 17; // 0..15 the voices, 16 the frame view and commands
    // Phase window of effect types 3..5 in force per slot, and the slot's previous phase.
    float window_low[kEffectSlotCount] = {};
    float window_high[kEffectSlotCount] = {};
    float previous_phase[kEffectSlotCount] = {};
    // Last effect amount per slot, read by the frame view.
    float effect_display[kEffectSlotCount] = {};
    // Window widths by amount x 1,024: fold widths are exact divisors of the cycle (types 3, 5).
    float window_table_fold[kFrameSize] = {};
    float window_table_linear[kFrameSize] = {};
    void Init_Frame_Effect_Tables();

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
    float Bend_Value() const;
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

    // --- steps the block, the chunk renderer and the note handler call by name ---------------------
    void Process_OSCs(int voice, long count, bool isShownVoice);
    // Note start, sync types below 3: the oscillators' coupling buffer starts from 0.
    void Set_New_Voice_Sync_Reset(int voice, int syncType);
};
