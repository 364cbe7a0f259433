#pragma once

#include <cstdint>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"

namespace rspl
{
class InterpPack;
class MipMapFlt;
class ResamplerFlt;
} // namespace rspl
class Host_Mirror;
class Voice_Engine;
class File_Jobs;

// Tables built once at creation: pitch and curve tables, name tables, default values, the LFO
// and sequencer data stored with presets, the OSC 1 frame set, the basic shapes and the OSC 2 / OSC 3
// resampler players.
class Engine_Tables
{
public:
    Engine_Tables(Host_Mirror& host_mirror_, Voice_Engine& voice_engine_, File_Jobs& file_jobs_, POST_COMMAND& poster_)
        : host_mirror(host_mirror_), voice_engine(voice_engine_), file_jobs(file_jobs_), poster(poster_)
    {
    }
    Engine_Tables(const Engine_Tables&) = delete;
    Engine_Tables& operator=(const Engine_Tables&) = delete;

    // Sibling parts this one reads and drives.
    Host_Mirror& host_mirror;
    Voice_Engine& voice_engine;
    File_Jobs& file_jobs;
    POST_COMMAND& poster;

    // --- lookup tables (the audio path reads these instead of calling pow or log) ----------------
    static constexpr int kCurveTableSize = 111;
    static constexpr int kPitchRatioCount = 161;          // semitones -80..+80, entry s + 80
    static constexpr int kResamplerPitchCount = 1 + 4079; // entry i: multiplier i / 40
    static constexpr int kFinePitchCount = 29998;
    static constexpr int kNoteCount = 128;

    // Sustain curve: entry 0 is 0.5, entry i (1..110) is 1 + 0.1 x ln(0.01 x i). Read with linear
    // interpolation at clamp(x, 0, 1) x 100.
    float sustain_curve[kCurveTableSize] = {};
    // Decay curve: entry i (0..110) is 2^(10 x (0.01 x i - 1)); D(0) = 1/1024, D(1) = 1.
    float decay_curve[kCurveTableSize] = {};
    // 2^(s / 12) for s = -80..+80 at entry s + 80. Entry 161 repeats entry 160 so that an
    // interpolating read at exactly +80 (weight 0 on the upper neighbour) stays inside the table.
    float pitch_ratio_table[kPitchRatioCount + 1] = {};
    // Resampler pitch (1/65,536 octave) of the multiplier i / 40, for i = 0..4,079; read with
    // linear interpolation at 40 x multiplier for multipliers below 100.
    double resampler_pitch_table[kResamplerPitchCount] = {};
    // 2^(a x 72 / 12) for a = -1.5 .. 1.5 in steps of 0.0001.
    float fine_pitch_table[kFinePitchCount] = {};
    // 13.75 x 2^((n - 9) / 12) Hz: note 69 is 440 Hz.
    float note_frequency[kNoteCount] = {};
    // Midpoint between note n and n + 1 (entry 127 is note 127 itself): the upper bound of note n
    // when a frequency is named by its nearest note.
    float note_threshold[kNoteCount] = {};

    // --- name tables (128-byte zero-terminated slots) --------------------------------------------
    static constexpr int kControllerNameCount = 130; // 0..127, "Pitch Bend", "AfterTouch"
    static constexpr int kDestinationCount = 91;     // modulation destinations 0..90, 0 = none
    char display_name[kHostParamCount][kNameSlotSize] = {};
    char short_name[kHostParamCount][kNameSlotSize] = {};
    char controller_name[kControllerNameCount][kNameSlotSize] = {};
    char destination_name[kDestinationCount][kNameSlotSize] = {};

    // --- default values -------------------------------------------------------------------------
    float knob_default[kKnobCount] = {};
    float knob_host_copy[kKnobCount] = {};
    int32_t knob_int_slot[kKnobCount] = {};
    float control_default[kControlCount] = {};
    float control_host_copy[kControlCount] = {};
    int32_t control_int_slot[kControlCount] = {};

    // Panel-enable flags: 1 = section active, 0 = drawn dark.
    static constexpr int kZoneCount = 14;
    uint8_t zone_on[kZoneCount] = {};

    // --- LFO and note-sequencer data stored with presets ----------------------------------------
    static constexpr int kLfoCount = 5;
    static constexpr int kLfoStepCount = 16;
    static constexpr int kLfoFineStepCount = 140;
    static constexpr int kSequenceCount = 129;              // one per key 0..128
    float lfo_step[kLfoCount][kLfoStepCount] = {};          // -1..1
    float lfo_fine_step[kLfoCount][kLfoFineStepCount] = {}; // -1..1
    int32_t lfo_send_destination[kLfoCount][3] = {};
    int32_t envelope_send_destination[3][3] = {};
    uint8_t seq_pattern_length[kLfoCount][kSequenceCount] = {};          // steps in use, 0..16
    int8_t seq_note[kLfoCount][kSequenceCount][kLfoStepCount] = {};      // semitones; negative = silent step
    int8_t seq_octave[kLfoCount][kSequenceCount][kLfoStepCount] = {};    // octaves
    int8_t seq_flag[kLfoCount][kSequenceCount][kLfoStepCount] = {};      // glide value; -1 = no portamento
    uint8_t seq_velocity[kLfoCount][kSequenceCount][kLfoStepCount] = {}; // 0..127

    // --- OSC 1 frame set ------------------------------------------------------------------------
    // Both buffers hold frame_capacity + 1 frames: the extra frame lets interpolating readers touch
    // frame frame_count.
    float* frame_buffer = nullptr;
    float* frame_work_buffer = nullptr;
    int frame_capacity = 0;
    int frame_count = 0;

    // --- basic shapes ---------------------------------------------------------------------------
    static constexpr int kShapeTypeCount = 18;
    static constexpr int kLfoShapeSlotCount = 18;
    static constexpr int kOscWaveformCount = 5;       // falling saw, sine, square, triangle, noise
    static constexpr int kResampledWaveformCount = 4; // noise plays without a resampler
    // Cache of the fixed shapes (types 0..10): computed once, then copied. Heap frames.
    bool shape_cache_built[kShapeTypeCount] = {};
    float* shape_cache[kShapeTypeCount] = {};
    Frame osc2_waveform_table[kOscWaveformCount] = {};
    Frame osc3_waveform_table[kOscWaveformCount] = {};
    // Per LFO A..E, one frame per shape slot; slot 17 (the note sequencer) holds no shape.
    Frame lfo_shape_bank[kLfoCount][kLfoShapeSlotCount] = {};

    // Generator type of each LFO shape slot; -1 for the note sequencer.
    static int lfo_slot_shape_type(int slot);
    // Generator type of each OSC 2 / OSC 3 waveform.
    static int osc_waveform_shape_type(int waveform);

    // Writes shape `type` (0..16) into `frame`; `cycles` periods per frame; `lfo` selects the step
    // data of types 11..16. Fixed types are cached: a second call copies the first result.
    void Init_Frame_To_Basic_Shape(float cycles, Frame* frame, int type, int lfo);
    // The analog variant of a 1,024-sample cycle; amount 0 copies (the arrays may overlap).
    static void Transform_Table_To_Analogic_Table(const float* source, float* destination, float amount, int seed);
    // Rebuilds the LFO's step-sequencer frame for its current shape slot and posts 525 with a copy.
    void send_new_lfo_frame_to_gui(int lfo);

    // --- resampler players of OSC 2 and OSC 3 ----------------------------------------------------
    // [oscillator: 0 = OSC 2, 1 = OSC 3][voice][waveform 0..3]
    rspl::InterpPack* resampler_interp[2][kVoiceCount][kResampledWaveformCount] = {};
    rspl::MipMapFlt* resampler_mipmap[2][kVoiceCount][kResampledWaveformCount] = {};
    rspl::ResamplerFlt* resampler_player[2][kVoiceCount][kResampledWaveformCount] = {};
    // The cycle a player holds: the oscillator's waveform through the analog defect of `amount`,
    // seeded per voice and waveform (80 + 4 x voice + waveform).
    void resampler_cycle(int oscillator, int voice, int waveform, float amount, float* cycle) const;
    // Refills the 64 players of OSC 2 (0) or OSC 3 (1) with the cycles of an analog-defect amount,
    // back at pitch 0 and position 0.
    void Refill_Resampler_Players(int oscillator, float amount);
    void Create_Resampler_Players();
    void Free_Resampler_Players();

    // The master-effect objects and the voices' filters: engine/chain/effects_chain.h.

    // Steps of the initialisation.
    void build_lookup_tables();
    void fill_name_tables();
    void set_default_values();
    void create_frame_set();
    void build_shape_tables();
    void free_frame_set();
    void free_shape_cache();
};
