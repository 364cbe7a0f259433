#pragma once

// Reverb of the master chain: a colour filter (state-variable, crossfading dry, low-pass and
// high-pass), four long all-pass diffusers in series, and eight short taps of a ring summed into
// the wet signal. The diffuser lengths follow the size given at creation.
// Plain C++17, no framework dependency; audio thread only (creation and destruction elsewhere).

#include <cstdint>
#include <vector>

class reverb
{
public:
    static constexpr int64_t buffer_size = 32768; // ring and diffuser buffers, doubles
    static constexpr int diffuser_count = 4;
    static constexpr int tap_count = 8;
    // Largest size for which the longest diffuser (225 x 3 x (size + 5) + 1) fits its buffer.
    static constexpr double max_size = 43.0;
    static constexpr double default_size = 2.0;

    struct diffuser_section
    {
        std::vector<double> buffer;
        double gain = 0.7071;
        int64_t delay = 0;    // D: feed-forward read D samples old, feedback read D + 1
        int64_t position = 0; // P, kept in 0 .. buffer_size - 1
        double last_output = 0.0;
    };

    // sampleRate: the rate of the taps and the colour filter (the engine uses 44,100).
    // colour 0..1: initial colour (0.5 neutral). size: diffuser length factor, the engine passes
    // "Reverb Size" x 20 + 2 (left) and + 3 (right); kept in 0..43, a NaN counts as 2.
    // Allocates about 1.3 MiB; not for the audio thread.
    reverb(double sampleRate, double colour, double size);
    ~reverb() = default;

    // Sets the colour gains and the colour filter's coefficients (x 0..1: below 0.5 towards
    // low-pass, above towards high-pass).
    void set_color(float x);

    // Processes buf[0..count-1] in place. level: "Reverb Level" value; sample t uses
    // L = max(0, level + levelMod[t x levelStep]) (step 0 or 1, null counts as 0) and gives
    // max(0, 1 - L) x dry + 4 x L x wet. color + colorOffset is the colour; set_color runs only
    // when it differs from the colour in use.
    void filter(float* buf, float level, const float* levelMod, long levelStep, float color, float colorOffset,
                long count);

    // Zeroes the diffusers (buffers, positions, last outputs), the ring and the accumulator;
    // the ring position and the colour filter keep their state.
    void Clear_Buffers();

    std::vector<double> ring;
    int64_t tap[tap_count] = {};
    double accumulator = 0.0;
    int64_t ring_position = 0; // kept in 0 .. buffer_size - 1
    double rate = 44100.0;
    diffuser_section diffuser[diffuser_count];

    // Colour filter (the FilterInt form with resonance 0.2).
    float low = 0.0f, band = 0.0f, high = 0.0f, notch = 0.0f;
    float f = 0.0f, cutoff_hz = 0.0f, cutoff_hz_raw = 0.0f, filter_rate = 0.0f;
    float drive = 0.05f, damping = 0.0f;
    int32_t type = 2;
    float colour_high_gain = 0.0f, colour_dry_gain = 1.0f, colour_low_gain = 0.0f;
    float colour = 0.0f; // colour the filter is set for (the constructor's colour at first)
};
