#pragma once

// Tube stage of the master chain: a hard drive into a clip at +-1, then a cabinet made of a
// second-order Butterworth low-pass, its mirrored (high-pass) form, or a crossfade of both.
// Plain C++17, no framework dependency; audio thread only.

#include <cstdint>

// Second-order Butterworth section (bilinear transform) stepped three times per input sample.
// Its histories are rings of 128 doubles; only the position modulo 128 matters, so `position`
// is kept reduced to 0..127 (a free-running counter would overflow after a few hours).
class butterworth
{
public:
    static constexpr int ring_size = 128;

    // rate: the sample rate the coefficients are designed for (the tube keeps 44,100 Hz).
    explicit butterworth(double sampleRate = 44100.0, double cornerHz = 5000.0);

    // Recomputes C and the five coefficients for a corner frequency in Hz and stores it.
    void design(double cornerHz);

    // Zeroes both rings, C, the coefficients, `frequency` and `position`; the next
    // distortion::filter call therefore recomputes the coefficients.
    void Clear_Buffers();

    // One input sample through the three internal steps; mirrored = the high-pass form.
    double step(double x, bool mirrored);

    double x_history[ring_size] = {};
    double y_history[ring_size] = {};
    double C = 0.0;
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
    double frequency = 0.0; // corner the coefficients were computed for, Hz
    int32_t position = 0;   // ring position of the next step, 0..127
    double last_output = 0.0;
    double rate = 44100.0;
};

class distortion
{
public:
    // Lowest and highest cabinet corner accepted, Hz; 0.45 of the design rate keeps the
    // bilinear design away from Nyquist, where it turns unstable.
    static constexpr double min_cabinet_hz = 100.0;
    static constexpr double max_cabinet_fraction = 0.45;
    static constexpr double default_cabinet_hz = 5000.0;

    // sampleRate: design rate of both cabinet sections (the engine uses 44,100).
    explicit distortion(double sampleRate = 44100.0);

    // Processes buf[0..count-1] in place.
    // level: "Tube Level" 0..1; levelMod[t x levelModStep] is added for sample t (step 0 or 1).
    // mix: cabinet mix 0..1 (exactly 0: low section only, exactly 1: mirrored section only).
    // lowFrequency, highFrequency: cabinet corners in Hz, kept inside 100 .. 0.45 x design rate
    // (a NaN counts as 5,000) before the coefficients are computed. The mirrored section's
    // high-pass corner lies at rate / 2 - highFrequency.
    void filter(float* buf, float level, const float* levelMod, long levelModStep, long count, float mix,
                double lowFrequency, double highFrequency);

    // Post-load reset: both sections' Clear_Buffers.
    void Clear_Buffers();

    static double bounded_cabinet_hz(double hz, double designRate);

    double drive = 0.0; // input drive of the last call: (level + 0.1) x 200
    float mix = 0.0f;   // cabinet mix of the last call
    butterworth low;    // low-pass section
    butterworth high;   // mirrored section
};
