#pragma once

// Tempo-synced echo line of the master chain: a 2^18-sample line read with 4-point cubic
// interpolation, so the delay time glides (with a tape-like pitch bend) instead of jumping; a
// saturable feedback path; and an echo tone filter run over the newest samples after each call.
// Plain C++17, no framework dependency; audio thread only, one object per channel.

#include "dsp/FilterInt.h"

#include <cstdint>
#include <vector>

class cwaveguide
{
public:
    static constexpr double reference_rate = 44100.0;
    static constexpr int32_t line_size = 262144; // 2^18 samples: the line at 44,100 Hz
    // Longest delay at 44,100 Hz (5.94 s); at other rates the same time in host samples.
    static constexpr float reference_max_delay = 262140.0f;

    // sampleRate: the host rate (smoothing limits, echo filter, line length). Allocates and
    // zeroes the line.
    explicit cwaveguide(double sampleRate = reference_rate);
    virtual ~cwaveguide() = default;

    // Host rate: the line grows to hold 5.94 s, the limits and the echo filter follow the rate.
    // Allocates when the line grows; not for the audio thread. Keeps the values in use.
    void set_rate(double sampleRate);

    // Processes buf[0..count-1] in place.
    // time, feedback, level: 0..1. Each mod pointer is read once per call, at index count - 1
    //   when its step is 1, else at index 0 (a null pointer counts as 0).
    // The delay target is period x max(min(1, time + mod), 0.0001) samples, at most max_delay;
    //   feedback and level targets are kept in 0..1. Feedback and level move towards their
    //   targets by at most max_step per sample; the delay by at most smoothSpeed x the ratio of
    //   the longer to the shorter of delay and target.
    // preDistortion, postGain: the feedback path saturates when their product is above 1.
    // filterFrequency: echo filter cutoff 0..1 (knob scale of FilterInt); 1 or more: no filter.
    // filterType 0..1: low-pass at 0, band-pass at 0.5, high-pass at 1 (crossfaded between).
    // period: the delay in samples that time 1.0 stands for (one bar at the host rate).
    // restart: when it designates true, the values in use jump to their targets and it is cleared.
    void filter(float* buf, float time, const float* timeMod, long timeStep, float feedback, const float* feedbackMod,
                long feedbackStep, float level, const float* levelMod, long levelStep, float preDistortion,
                float postGain, float filterFrequency, float filterType, float smoothSpeed, double period,
                bool* restart, long count);

    // Clear request and post-load reset: line and echo filter state zeroed, limits set afresh.
    // The write position and the values in use are kept.
    void Clear_Buffers();

    FilterInt tone; // echo filter
    double tone_low_gain = 0.0;
    double tone_band_gain = 0.0;
    double tone_high_gain = 0.0;
    double rate = 44100.0;
    float max_step = 0.0001f;     // largest change of feedback and level per sample
    float glide_limit = 0.00001f; // limit of the delay change per sample, recomputed per call
    std::vector<float> line;
    int32_t line_mask = line_size - 1;
    float max_delay = reference_max_delay;
    float delay = -1.0f; // values in use; below 3 means "not started", so the first call jumps
    float feedback = -1.0f;
    float level = -1.0f;
    float target_delay = 0.0f;
    float target_feedback = 0.0f;
    float target_level = 0.0f;
    float delay_step = 0.0f;
    float feedback_step = 0.0f;
    float level_step = 0.0f;
    int32_t write_position = 0; // 0 .. line length - 1

private:
    void set_limits();
};

// ---- Delay type selection for the master chain --------------------------------------------

// What the chain passes for one of the eight delay types.
struct delay_type_settings
{
    float filterFrequency = 1.0f;
    float filterType = 0.0f;
    float preDistortion = 1.0f;
    float postGain = 1.0f;
    float leftShift = 0.0f; // added to the left line's time as leftShift / 2
    float rightShift = 0.0f;
};

// The preset options that shape the user type 7 (integer option values).
struct delay_user_options
{
    int filter_frequency = 100;    // "USER DELAY FILTER FREQUENCY", 1..100
    int filter_type = 0;           // "USER DELAY FILTER TYPE", 0..100
    int pre_distortion = 0;        // "USER DELAY PRE DISTORTION", 0..100
    int post_gain_attenuation = 0; // "USER DELAY POST GAIN ATTENUATION", 0..100
    int left_shift = 0;            // "USER DELAY LEFT SHIFT", 0..100
    int right_shift = 0;           // "USER DELAY RIGHT SHIFT", 0..100
};

// "Delay Type" knob to the type 0..7: int(knob x 7.5), bounded on both sides; a knob that is not
// a number counts as its default 0.
int delay_type_index(float knob);

// Settings of type (bounded to 0..7); the user options are kept inside their ranges.
delay_type_settings delay_type_settings_for(int type, const delay_user_options& user);

// smoothSpeed from "USER DELAY TIME SMOOTH SPEED" (0..100, kept in range): option / 100 + 0.1.
float delay_smooth_speed(int option);
