// Engine members of this concern. Included inside the body of class Gyrex_FX_ZS2.
//
// The voice render: OSC 1 (frame set), OSC 2 and OSC 3 (basic waveforms through the resampler
// players, or noise), their couplings (FM, AM, ring), the voice filter and the amplitude.
// Fields marked `// shared:` are read or written by other concerns too.

// --- voice render --------------------------------------------------------------------------------

// Process_OSCs(voice, count, shown) (declared with the audio road) renders `count` (1..128)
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

// shared: last OSC 1 frame read, for the frame view: frame index, frame coordinate and voice.
int32_t osc1_display_frame = 0;
float osc1_display_coordinate = 0.0f;
int32_t osc1_display_voice = 0;

// --- OSC 1 frame effects -------------------------------------------------------------------------

static constexpr int kEffectSlotCount = 17; // 0..15 the voices, 16 the frame view and commands
// Phase window of effect types 3..5 in force per slot, and the slot's previous phase.
float window_low[kEffectSlotCount] = {};
float window_high[kEffectSlotCount] = {};
float previous_phase[kEffectSlotCount] = {};
// shared: last effect amount per slot, read by the frame view.
float effect_display[kEffectSlotCount] = {};
// Window widths by amount x 1,024: fold widths are exact divisors of the cycle (types 3, 5).
float window_table_fold[kFrameSize] = {};
float window_table_linear[kFrameSize] = {};
void Init_Frame_Effect_Tables();
struct Frame_Effect_Init
{
    explicit Frame_Effect_Init(Gyrex_FX_ZS2& engine) { engine.Init_Frame_Effect_Tables(); }
};
Frame_Effect_Init frame_effect_init{*this};
