#pragma once

// Six-stage all-pass phaser of the multi-effect. Plain C++17, no framework dependency; audio
// thread only, one object per channel.

class Phaser
{
public:
    static constexpr int stage_count = 6;

    // lowHz, highHz: the sweep range in Hz (left channel 350 / 3,550, right 340 / 3,500);
    // sampleRate: the rate the range is expressed for (the engine uses 44,100; the host rate
    // reaches filter() through rateFactor).
    Phaser(float lowHz, float highHz, float sampleRate = 44100.0f);

    // Processes buf[0..count-1] in place. For sample t each control reads value + mod[t x step]
    // (step 0: one value for the call, 1: one per sample; a null mod pointer counts as 0).
    // position 0..1: sweep position, scaled by rateFactor = 44,100 / host rate, then kept in 0..1.
    // feedback 0..1: feedback gain, used at most 0.9.
    // level 0..1: wet amount; the level in use follows it by 0.0001 per sample.
    void filter(float* buf, float position, const float* positionMod, long positionStep, float feedback,
                const float* feedbackMod, long feedbackStep, float level, const float* levelMod, long levelStep,
                float rateFactor, long count);

    // Clear request of the multi-effect: level, feedback memory and all stages 0, feedback 0.7,
    // wet gain 1.
    void Clear_Buffers();

    float level = 0.0f;            // smoothed effect level
    float low_coefficient = 0.0f;  // sweep start, fraction of Nyquist
    float high_coefficient = 0.0f; // sweep end, fraction of Nyquist
    float feedback = 0.7f;         // feedback gain in use, at most 0.9
    float wet_gain = 1.0f;
    float rate = 44100.0f;
    float last_output = 0.0f; // sixth stage's output, fed back
    float stage_coefficient[stage_count] = {};
    float stage_state[stage_count] = {};
};

// Level smoothing shared by the phaser and the flanger: towards target by 0.0001 per sample.
// An upward step that would pass the target is not taken; a downward step always is, so the
// level may settle up to 0.0001 below its target (even slightly below 0), which is inaudible.
inline float multi_effect_smooth_level(float current, float target)
{
    if (current < target)
    {
        const float next = current + 0.0001f;
        return next > target ? current : next;
    }
    if (current > target) return current - 0.0001f;
    return current;
}
