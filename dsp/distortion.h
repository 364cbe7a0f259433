#pragma once

// Tube stage of the master chain: a hard drive into a clip at +-1, run at four times the host
// rate so that the clip does not alias, a DC blocker, then a cabinet made of a second-order
// Butterworth low-pass, its mirrored (high-pass) form, or a crossfade of both.
// Plain C++17, no framework dependency; audio thread only (set_rate on the message thread).

#include "dsp/cabinet_match.h"
#include "dsp/halfband.h"

#include <cstdint>

// Cabinet section. Its sound is the one at 44,100 Hz: a Butterworth biquad (bilinear transform)
// stepped three times per input sample, histories in rings of 128 doubles (only the position
// modulo 128 matters, so `position` is kept reduced to 0..127). At any other host rate the same
// response in hertz is played by one fitted biquad (see cabinet_match.h); when no fit holds, the
// three-step section runs with its corner designed at the host rate.
class butterworth
{
public:
    static constexpr int ring_size = 128;

    // sampleRate: the design rate of the three-step section (the tube's reference, 44,100 Hz).
    explicit butterworth(double sampleRate = 44100.0, double cornerHz = 5000.0, bool mirroredForm = false);

    // Recomputes C and the five coefficients for a corner frequency in Hz and stores it; at a host
    // rate other than `rate` also the fitted biquad.
    void design(double cornerHz);

    // Host rate the section plays at; the next design() call matches the response to it.
    void set_host_rate(double hostRate);

    // Zeroes both rings, the fitted biquad's state, C, the coefficients, `frequency` and
    // `position`; the next distortion::filter call therefore recomputes the coefficients.
    void Clear_Buffers();

    // One input sample through the section.
    double step(double x);

    double x_history[ring_size] = {};
    double y_history[ring_size] = {};
    double C = 0.0;
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
    double frequency = 0.0; // corner the coefficients were computed for, Hz
    int32_t position = 0;   // ring position of the next step, 0..127
    double last_output = 0.0;
    double rate = 44100.0;      // design rate of the three-step section
    double host_rate = 44100.0; // rate the section plays at
    bool mirrored = false;      // the high-pass form (z -> -z)

    bool fitted = false; // the fitted biquad plays instead of the three steps
    biquad_coefficients fit;
    double fit_x1 = 0.0, fit_x2 = 0.0, fit_y1 = 0.0, fit_y2 = 0.0;

private:
    double step_three(double x);
};

class distortion
{
public:
    // Lowest and highest cabinet corner accepted, Hz; 0.45 of the reference rate keeps the
    // bilinear design away from Nyquist, where it turns unstable.
    static constexpr double min_cabinet_hz = 100.0;
    static constexpr double max_cabinet_fraction = 0.45;
    static constexpr double default_cabinet_hz = 5000.0;
    static constexpr double reference_rate = 44100.0;
    // Corner of the DC blocker after the clip, Hz.
    static constexpr double dc_blocker_hz = 5.0;
    // The clip's input is band-limited to 18 kHz (eighth-order Butterworth) at every rate: content
    // just below the host's Nyquist would meet its own images in the oversampler and fold down.
    static constexpr double input_band_hz = 18000.0;
    static constexpr int input_sections = 4;

    explicit distortion(double hostRate = reference_rate);

    // Host rate; recomputes the DC blocker and makes the cabinet match its 44,100 Hz response.
    // Not for the audio thread while filter() runs.
    void set_rate(double hostRate);

    // Processes buf[0..count-1] in place.
    // level: "Tube Level" 0..1; levelMod[t x levelModStep] is added for sample t (step 0 or 1).
    // mix: cabinet mix 0..1 (exactly 0: low section only, exactly 1: mirrored section only).
    // lowFrequency, highFrequency: cabinet corners in Hz, kept inside 100 .. 0.45 x 44,100 (a NaN
    // counts as 5,000) before the coefficients are computed. At 44,100 Hz the mirrored section's
    // high-pass corner lies at 22,050 - highFrequency.
    void filter(float* buf, float level, const float* levelMod, long levelModStep, long count, float mix,
                double lowFrequency, double highFrequency);

    // Post-load reset: both sections' Clear_Buffers, the oversampler and the DC blocker.
    void Clear_Buffers();

    static double bounded_cabinet_hz(double hz);

    double drive = 0.0; // input drive of the last call: (level + 0.1) x 200
    float mix = 0.0f;   // cabinet mix of the last call
    butterworth low;    // low-pass section
    butterworth high;   // mirrored section
    double host_rate = reference_rate;
    oversampler4 oversampler;
    struct input_section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0; // transposed direct form II state
    };
    input_section input_filter[input_sections];
    double clip_previous = 0.0;  // last 4x clip input
    double dc_coefficient = 0.0; // pole of the DC blocker
    double dc_input = 0.0, dc_output = 0.0;

private:
    // Clips v[0..n-1] (4x samples, n at most 4 x oversampler4::block) in place.
    void clip_antialiased(float* v, int n);
};
