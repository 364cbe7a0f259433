#pragma once

// Six-stage all-pass phaser of the multi-effect. Plain C++17, no framework dependency; audio
// thread only, one object per channel (set_rate on the message thread).

class Phaser
{
public:
    static constexpr int stage_count = 6;
    static constexpr float reference_rate = 44100.0f;
    // Sweep positions between which the warped all-pass coefficient is interpolated.
    static constexpr int sweep_segments = 64;
    // Feedback history: the loop delay of one 44,100 Hz sample in host samples, up to 352.8 kHz.
    static constexpr int feedback_slots = 8;

    // lowHz, highHz: the sweep range in Hz (left channel 350 / 3,550, right 340 / 3,500), as the
    // all-pass corner's coefficient at 44,100 Hz: fractions of its Nyquist frequency.
    Phaser(float lowHz, float highHz, float hostRate = reference_rate);

    // Host rate: the response in hertz and the level slew keep their 44,100 Hz sound.
    void set_rate(float hostRate);

    // Processes buf[0..count-1] in place. For sample t each control reads value + mod[t x step]
    // (step 0: one value for the call, 1: one per sample; a null mod pointer counts as 0).
    // position 0..1: sweep position, kept in 0..1.
    // feedback 0..1: feedback gain, used at most 0.9.
    // level 0..1: wet amount; the level in use follows it by 0.0001 per 44,100 Hz sample.
    void filter(float* buf, float position, const float* positionMod, long positionStep, float feedback,
                const float* feedbackMod, long feedbackStep, float level, const float* levelMod, long levelStep,
                long count);

    // Clear request of the multi-effect: level, feedback memory and all stages 0, feedback 0.7,
    // wet gain 1.
    void Clear_Buffers();

private:
    // Per sample: the feedback and level in use, and the stages' all-pass coefficient.
    float next_controls(long t, float position, const float* positionMod, long positionStep, float feedbackValue,
                        const float* feedbackMod, long feedbackStep, float levelValue, const float* levelMod,
                        long levelStep);
    void filter_at_host_rate(float* buf, float position, const float* positionMod, long positionStep,
                             float feedbackValue, const float* feedbackMod, long feedbackStep, float levelValue,
                             const float* levelMod, long levelStep, long count);

public:
    float level = 0.0f;            // smoothed effect level
    float low_coefficient = 0.0f;  // sweep start, fraction of the 44,100 Hz Nyquist
    float high_coefficient = 0.0f; // sweep end, fraction of the 44,100 Hz Nyquist
    float feedback = 0.7f;         // feedback gain in use, at most 0.9
    float wet_gain = 1.0f;
    float rate = reference_rate; // host rate
    float last_output = 0.0f;    // sixth stage's output, fed back
    float stage_coefficient[stage_count] = {};
    float stage_state[stage_count] = {};

    // Other rates play the 44,100 Hz filter itself: every unit delay of it (each stage's state
    // and the feedback) becomes a delay of one 44,100 Hz sample at the host rate, `delay_whole`
    // host samples through a ring and the rest through a first-order all-pass (Thiran)
    // fractional delay. The response in hertz, notches and feedback peaks included, is then the
    // one at 44,100 Hz; at exact multiples of 44,100 Hz it is the same filter.
    static constexpr int delay_lines = stage_count + 1; // the stages' states, then the feedback
    static constexpr int delay_slots = 8;               // ring length: rates up to 8 x 44,100 Hz
    float level_step = 0.0001f;
    int delay_whole = 1;           // host samples through the ring, 1 .. delay_slots
    bool fractional_delay = false; // the all-pass runs (false: whole host samples only)
    float thiran = 0.0f;           // all-pass coefficient of the remaining delay (0 .. 1.5 samples)
    float delay_ring[delay_lines][delay_slots] = {};
    float thiran_input[delay_lines] = {};  // the all-pass's previous input
    float thiran_output[delay_lines] = {}; // and output
    int ring_position = 0;                 // slot of the newest value
};

// Level smoothing shared by the phaser and the flanger: towards target by `step` per sample
// (0.0001 at 44,100 Hz). An upward step that would pass the target is not taken; a downward step
// always is, so the level may settle up to one step below its target (even slightly below 0),
// which is inaudible.
inline float multi_effect_smooth_level(float current, float target, float step = 0.0001f)
{
    if (current < target)
    {
        const float next = current + step;
        return next > target ? current : next;
    }
    if (current > target) return current - step;
    return current;
}

// A missing modulation buffer (nullptr) reads as 0 at every sample: it points at one shared zero
// with stride 0.
inline void multi_effect_default_modulation(const float*& mod, long& step)
{
    static const float no_modulation = 0.0f;
    if (mod == nullptr)
    {
        mod = &no_modulation;
        step = 0;
    }
}

// The 0.0001-per-sample level slew of the multi-effect at a host rate.
float multi_effect_level_step(float hostRate);
