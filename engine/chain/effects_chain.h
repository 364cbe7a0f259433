#pragma once

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"

class distortion;
class Phaser;
class flanger;
class cwaveguide;
class reverb;
class Engine_Tables;
class Option_Settings;
class Host_Mirror;
class Block_State;
class Voice_Engine;
class Modulation;

// The master effect chain: the effect objects (tube, multi-effect, delay, reverb), the chain that
// runs on every chunk after the voices are summed, the tube meter and the clear requests.
class Effects_Chain
{
public:
    Effects_Chain(Engine_Tables& tables_, Option_Settings& settings_, Host_Mirror& host_mirror_,
                  Block_State& block_state_, Voice_Engine& voice_engine_, Modulation& modulation_,
                  POST_COMMAND& poster_)
        : tables(tables_), settings(settings_), host_mirror(host_mirror_), block_state(block_state_),
          voice_engine(voice_engine_), modulation(modulation_), poster(poster_)
    {
    }
    Effects_Chain(const Effects_Chain&) = delete;
    Effects_Chain& operator=(const Effects_Chain&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Host_Mirror& host_mirror;
    Block_State& block_state;
    Voice_Engine& voice_engine;
    Modulation& modulation;
    POST_COMMAND& poster;

    // The next chunk posts 549 (tube animation) and clears it.
    bool tube_meter_request = false;
    // Clear requests, executed and reset by the next block.
    bool clear_reverb_request = false;
    bool clear_delay_request = false;
    bool clear_multi_effect_request = false;

    // --- effect objects: one per channel, created once before any audio runs ----------------------
    // Each object sounds at the host's rate as it does at 44,100 Hz: the rate reaches them through
    // Prepare_Effects_For_Rate, which also sizes their buffers for it.
    distortion* tube_left = nullptr;
    distortion* tube_right = nullptr;
    Phaser* phaser_left = nullptr;
    Phaser* phaser_right = nullptr;
    flanger* flanger_left = nullptr; // shared by the flanger and the chorus types
    flanger* flanger_right = nullptr;
    cwaveguide* delay_left = nullptr;
    cwaveguide* delay_right = nullptr;
    reverb* reverb_left = nullptr;
    reverb* reverb_right = nullptr;

    // Creates the effect objects (and the voices' filters) with the initial "Reverb Size" and
    // "Reverb Color" knobs; part of the initialisation, never on the audio thread.
    void Create_Effect_Objects();
    // Frees them: flanger lines, reverbs, delay lines, phasers, tube stages, then the voice filters.
    void Free_Effect_Objects();
    // Gives every effect object the engine's sample rate, resizing the buffers that grow with it
    // (delay lines, reverb diffusers, flanger rings). Allocates: message thread, no audio running.
    void Prepare_Effects_For_Rate();
    // Reverb size of a channel (0 left, 1 right) for a "Reverb Size" knob value, and its colour for
    // a "Reverb Color" value: the same mapping at creation and while playing.
    static double Reverb_Size_For(float knob, int channel);
    static float Reverb_Colour_For(float value, int channel);
    // "Reverb Size" the reverbs were last given; a change reaches them at the next chunk.
    float reverb_size_knob = 0.5f;

    // --- chain state ---------------------------------------------------------------------------------
    // Section switches (other controls) count as on only at exactly 1.0.
    static constexpr int kTubeSwitch = 26;
    static constexpr int kDelaySwitch = 51;
    static constexpr int kMultiEffectSwitch = 52;
    static constexpr int kReverbSwitch = 53;
    // Knobs the chain reads directly.
    static constexpr int kDelayTypeKnob = 62;
    static constexpr int kMultiEffectTypeKnob = 66;
    static constexpr int kReverbSizeKnob = 70;
    static constexpr int kDryWetKnob = 72;
    static constexpr int kMasterLevelKnob = 75;
    // The tube section's entry in the zone table, sent with the tube animation (549).
    static constexpr int kTubeZone = 8;

    // Held tube level 0..1 for the tube animation; falls by 2.34375e-5 per 44,100 Hz sample.
    float tube_meter = 0.0f;
    // Raised by the preset and movie loaders: the next chunk posts 550 once.
    bool frame_view_refresh_request = false;
    // The chunk as it left the tube: the dry side of the dry/wet mix.
    float dry_left[kChunkSize] = {};
    float dry_right[kChunkSize] = {};
    // Restart flags handed to the delay lines; the chain keeps them false.
    bool delay_restart_left = false;
    bool delay_restart_right = false;
    // Largest |sample| of the last mixed chunk per channel, for the output meters.
    float chunk_peak_left = 0.0f;
    float chunk_peak_right = 0.0f;

    // Runs the master chain in place on out[0] / out[1] from `offset` over count (1..128) samples.
    void Master_Chain(float** out, long offset, long count);
    // Output meters after the chain: each held meter rises to the chunk's peak or falls by 8e-5 per
    // 44,100 Hz sample; below 0.0001 it reads 0, and it never exceeds 1.
    void Output_Peak_Meters(float** out, long offset, long count);

    // Clear requests of the block, and the effect reset after a preset load.
    void Clear_Reverb_Buffers();
    void Clear_Delay_Lines();
    void Clear_Multi_Effect_Lines();
    void Reset_Effects_After_Load();

    // --- what the chain reads of the smoothed parameters and the options -------------------------
    // One effect control as the effects take it: sample t reads value + mod[t x step] (step 0 or 1).
    struct Chain_Control
    {
        float value = 0.0f;
        const float* mod = nullptr;
        long step = 0;
    };
    enum Chain_Parameter
    {
        kChainTubeLevel,
        kChainMultiEffectLevel,
        kChainMultiEffectPosition,
        kChainMultiEffectFeedback,
        kChainDelayLevel,
        kChainDelayTime,
        kChainDelayFeedback,
        kChainReverbLevel,
        kChainReverbColour,
        kChainDryWet,
        kChainMasterLevel,
        kChainParameterCount
    };
    // Knob that feeds each chain parameter, and the destination code of its engine-level record.
    static constexpr int kChainKnob[kChainParameterCount] = {60, 65, 67, 68, 61, 63, 64, 69, 71, 72, 75};
    static constexpr int kChainCode[kChainParameterCount] = {78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 90};

    Chain_Control Chain_Get(Chain_Parameter p) const;
    // True when the dry/wet or the master level moves within this chunk (per-sample mix).
    bool Chain_Mix_Ramps() const;
    // Dry/wet and master level at sample i of a ramping mix; Chain_Mix_Step advances them by one.
    float Chain_Mix_Wet(long i) const;
    float Chain_Mix_Level(long i) const;
    void Chain_Mix_Step();
    // Beats per minute for the delay's bar length; a value that is not finite and positive counts as 120.
    double Chain_Tempo() const;
    // Integer value of option `slot`, kept inside the option's range.
    int Chain_Option(int slot) const;
};
