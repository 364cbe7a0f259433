#pragma once

// Modulated delay line of the multi-effect, used for the flanger and, with a longer range, for
// the chorus; and the bounded selection of the 24 multi-effect types for the master chain.
// Plain C++17, no framework dependency; audio thread only, one object per channel.

#include <cstdint>
#include <vector>

class flanger
{
public:
    // Shortest ring: a power of two that holds the longest chorus delay up to a host rate of
    // 192 kHz (0.8 x 192,000 / 44,100 x 4,096 + 4.4 = 14,270 samples). set_rate grows it for
    // higher rates.
    static constexpr long ring_size = 16384;
    static constexpr float reference_rate = 44100.0f;

    // Allocates and zeroes the ring for the host rate (not on the audio thread).
    explicit flanger(float hostRate = reference_rate);

    // Host rate: sizes the ring for the longest chorus delay and keeps the one-sample offset of
    // the delay and the level slew at their 44,100 Hz durations. Allocates when the ring grows.
    void set_rate(float hostRate);

    // Processes buf[0..count-1] in place. For sample t each control reads value + mod[t x step]
    // (step 0 or 1; a null mod pointer counts as 0).
    // position: delay position, kept in 0.05..1; the delay is depth x 4,096 x position + one
    // 44,100 Hz sample (rate / 44,100 host samples), kept in 1 .. max_delay.
    // feedback: feedback gain, kept in 0..0.95.
    // level 0..1: wet amount; the level in use follows it by 0.0001 per 44,100 Hz sample.
    // depth: range scale (flanger 0.1 x rate / 44,100, chorus 0.8 x rate / 44,100).
    // polarity: +1 or -1, multiplies what is written into the line.
    void filter(float* buf, float position, const float* positionMod, long positionStep, float feedback,
                const float* feedbackMod, long feedbackStep, float level, const float* levelMod, long levelStep,
                float depth, float polarity, long count);

    // Clear request of the multi-effect: ring zeroed, write position, feedback sample and level 0.
    void Clear_Buffers();

    std::vector<float> ring;
    long ring_mask = ring_size - 1;
    // Longest delay in samples: the four cubic taps (i - 1 .. i + 2) stay clear of the slot
    // that is written in the same sample.
    float max_delay = static_cast<float>(ring_size - 4);
    float rate = reference_rate;
    float one_sample = 1.0f;      // one 44,100 Hz sample in host samples
    float level_step = 0.0001f;   // level slew per host sample
    int64_t write_position = 0;   // 0 .. ring length - 1
    float feedback_sample = 0.0f; // last delayed sample times the feedback gain
    float depth_samples = 4096.0f;
    float level = 0.0f; // smoothed effect level
};

// ---- Multi-effect type selection for the master chain ------------------------------------

enum class multi_effect_kind
{
    phaser,
    flanger,
    chorus
};

// What the chain passes for one of the 24 types.
struct multi_effect_settings
{
    multi_effect_kind kind = multi_effect_kind::phaser;
    float stereo_offset = 0.0f; // s: left position - s / 2, right position + s / 2
    float depth = 0.0f;         // flanger::filter depth (unused by the phaser)
    float polarity = 1.0f;      // flanger::filter polarity (unused by the phaser)
};

// The preset options that shape the user types 7, 15 and 23.
struct multi_effect_user_options
{
    int phaser_separation = 0;  // "USER PHASER STEREO SEPARATION", -100..100
    int flanger_separation = 0; // "USER FLANGER STEREO SEPARATION", -100..100
    int chorus_separation = 0;  // "USER CHORUS STEREO SEPARATION", -100..100
    bool chorus_invert = false; // "USER CHORUS STEREO PHASE INVERT"
};

// "MultiFX Type" knob to the type 0..23: int(knob x 23.5), bounded on both sides; a knob that is
// not a number counts as its default 0.
int multi_effect_type_index(float knob);

// Settings of type (bounded to 0..23) at the host rate in Hz; the user options are kept inside
// their ranges.
multi_effect_settings multi_effect_settings_for(int type, double hostRate, const multi_effect_user_options& user);
