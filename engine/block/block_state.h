#pragma once

#include <cstdint>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"

class Host_Mirror;
class Voice_Engine;
class Modulation;
class Effects_Chain;
class Preset_Store;
class Command_Core;

// Block-level state: the sample rate and its derived values, the transport and tempo, the knob
// movement recorder, the block selectors and the block steps run before the chunks.
class Block_State
{
public:
    Block_State(Host_Mirror& host_mirror_, Voice_Engine& voice_engine_, Modulation& modulation_, Effects_Chain& chain_,
                Preset_Store& preset_store_, Command_Core& command_core_, POST_COMMAND& poster_)
        : host_mirror(host_mirror_), voice_engine(voice_engine_), modulation(modulation_), chain(chain_),
          preset_store(preset_store_), command_core(command_core_), poster(poster_)
    {
    }
    Block_State(const Block_State&) = delete;
    Block_State& operator=(const Block_State&) = delete;

    // Sibling parts this one reads and drives.
    Host_Mirror& host_mirror;
    Voice_Engine& voice_engine;
    Modulation& modulation;
    Effects_Chain& chain;
    Preset_Store& preset_store;
    Command_Core& command_core;
    POST_COMMAND& poster;

    // Host tempo in beats per minute and time-signature numerator / denominator.
    double host_tempo = 120.0;
    double time_signature_ratio = 1.0;
    // Sample rate and its derived values; the ratio is rate x 2.267573696e-5 (1/44,100 truncated).
    double sample_rate = 44100.0;
    float inverse_sample_rate = 1.0f / 44100.0f;
    double sample_rate_ratio = 44100.0 * kSampleRateRatioFactor;
    double inverse_sample_rate_ratio = 1.0 / (44100.0 * kSampleRateRatioFactor);

    // Transport, in samples.
    double host_position = 0.0;
    double free_running_position = 0.0;
    double last_host_position = 0.0;

    float blink_phase = 0.0f;
    // Ignores 0 and the current rate; a rate below 22,050 becomes 44,100.
    void Set_Sample_Rate(double rate);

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
};
