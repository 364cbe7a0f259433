#pragma once

// State-variable filter (Chamberlin form) of the voices and of the delay's echo tone.
// Plain C++17, no framework dependency; audio thread only, one caller per instance.

#include <cstdint>

// Single-precision denormal guard: values below about 1e-25 become exactly 0, ordinary values
// pass unchanged. Needs IEEE arithmetic (no fast-math), or the compiler folds it away.
inline float dsp_flush(float v)
{
    return (v + 1e-18f) - 1e-18f;
}

// The same guard for double states; it zeroes magnitudes below about 1e-34, far above the
// double denormal range.
inline double dsp_flush(double v)
{
    return (v + 1e-18) - 1e-18;
}

// Branch-free minimum v - (|v - limit| + (v - limit)) / 2, the form the coefficient code uses.
inline float svf_min(float v, float limit)
{
    const float d = v - limit;
    return v - ((d < 0.0f ? -d : d) + d) * 0.5f;
}

// The rate at which the coefficient law is defined; at other rates Set maps the response so that
// it keeps its corner and peak in hertz.
constexpr float svf_reference_rate = 44100.0f;

// Cutoff knob 0..1 to Hz before clamping: 0.22 x rate x cutoff^2 + 0.2.
inline float svf_cutoff_hz_raw(float cutoff, float rate)
{
    return 0.22f * rate * cutoff * cutoff + 0.2f;
}

// The voice filter's knob law in Hz, the same at every host rate.
inline float svf_cutoff_hz_raw(float cutoff)
{
    return svf_cutoff_hz_raw(cutoff, svf_reference_rate);
}

// Clamp of the cutoff to 41 .. 10,000 Hz.
inline float svf_clamp_cutoff_hz(float hz)
{
    return hz < 41.0f ? 41.0f : (hz > 10000.0f ? 10000.0f : hz);
}

// Frequency coefficient f, about 2 sin(pi x hz / (2 x rate)), by a polynomial sine; the
// normalised argument is capped at 0.25 so that f stays below sqrt(2).
inline float svf_frequency_coefficient(float hz, float rate)
{
    const float w = svf_min(hz / (2.0f * rate), 0.25f);
    const float x = 3.141f * w;
    const float x2 = x * x;
    return 2.0f * x * (1.0f + x2 * (-0.16605f + 0.00761f * x2));
}

// Carries the coefficients (f, damping) of the loop at svf_reference_rate over to a loop running
// at `rate`, so that both have the same response in Hz: resonant settings keep their poles
// (ringing frequency and decay time in seconds), over-damped ones keep their low-pass -3 dB corner.
void svf_map_to_rate(float& f, float& damping, float rate);

class FilterInt
{
public:
    FilterInt();

    // cutoff 0..1 (knob scale, see svf_cutoff_hz_raw), resonance 0..1 (callers keep it at most
    // 0.998), sampleRate in Hz: the rate the filter runs at; the response in Hz does not depend on it. type is stored
    // and is part of the cache key; callers pass 2. The last argument is unused. Does nothing when all four inputs
    // equal those of the last call.
    void Set(float cutoff, float resonance, float sampleRate, int type = 2, bool unused = false);

    // Filters buf[0..count-1] in place and writes the sum of the enabled outputs. The gain of each
    // output is max(0, gain + *mod); mod points to one float (nullptr counts as 0) and is not
    // advanced; the long arguments after each mod pointer are unused. An output is enabled when
    // its gain argument is non-zero; with none enabled the buffer and the state stay untouched.
    void filter(float* buf, float lpGain, const float* lpMod, long lpModStep, float bpGain, const float* bpMod,
                long bpModStep, float hpGain, const float* hpMod, long hpModStep, long count);

    // The two channels of a voice: exactly left.Set(...) and right.Set(...) with the same inputs;
    // the right filter takes the left one's coefficients instead of computing them again.
    static void Set_Pair(FilterInt& left, FilterInt& right, float cutoff, float resonance, float sampleRate);
    // Exactly left.filter(bufLeft, ...) and right.filter(bufRight, ...) with the same gains and no
    // modulation, the two recursions interleaved in one loop. The buffers must not overlap.
    static void filter_pair(FilterInt& left, FilterInt& right, float* bufLeft, float* bufRight, float lpGain,
                            float bpGain, float hpGain, long count);

    // Zeroes the four signal states (low, band, high, notch) and keeps the coefficients.
    void clear_state();

    // Note-start state of a voice filter: states 0, drive 0.05, damping 0.01, type 2 and a Set
    // cache of zeros, so that the next Set always recomputes.
    void reset_to_note_start();

    float low = 0.0f;    // low-pass state
    float band = 0.0f;   // band-pass state
    float high = 0.0f;   // last high-pass value
    float notch[2] = {}; // last notch value (input minus damped band), kept in both slots
    float f = 0.05f;     // frequency coefficient
    float cutoff_hz = 4422.0f;
    float cutoff_hz_raw = 4422.0f;
    float rate = 44100.0f; // sample rate of the last Set, Hz
    float drive = 0.05f;   // cubic damping of the band state: soft saturation at high resonance
    float damping = 0.01f; // resonance damping q
    int32_t type = 2;

    // Inputs of the last Set; a cached type of 0 matches no caller, so the first Set computes.
    float cached_cutoff = 0.0f;
    float cached_resonance = 0.0f;
    int32_t cached_type = 0;
    float cached_rate = 0.0f;
};
