#pragma once

// Reverb of the master chain: a colour filter (state-variable, crossfading dry, low-pass and
// high-pass), four long all-pass diffusers in series, and eight short taps of a ring summed into
// the wet signal. The diffuser lengths follow the size; a size change while playing crossfades
// each diffuser from its old length to its new one.
// Plain C++17, no framework dependency; audio thread only (creation, destruction and set_rate
// elsewhere).

#include <cstdint>
#include <vector>

class reverb
{
public:
    static constexpr double reference_rate = 44100.0;
    static constexpr int64_t buffer_size = 32768; // the tap ring, doubles
    static constexpr int diffuser_count = 4;
    static constexpr int tap_count = 8;
    // Largest size the engine passes ("Reverb Size" 1 on the right channel: 1 x 20 + 3); the
    // diffuser buffers hold it at the host rate.
    static constexpr double max_size = 23.0;
    static constexpr double default_size = 2.0;
    // Length of the crossfade after a size change, in 44,100 Hz samples (5.8 ms).
    static constexpr int size_fade_samples = 256;

    struct diffuser_section
    {
        std::vector<double> buffer;
        int64_t mask = 0; // buffer length - 1 (a power of two)
        double gain = 0.7071;
        int64_t delay = 0;    // D: feed-forward read D samples old, feedback read D + gap
        int64_t position = 0; // P, kept in 0 .. mask
        double last_output = 0.0;
        int64_t target_delay = 0; // length the size asks for
        int64_t next_delay = 0;   // length being faded to
        float fade = 0.0f;        // 0 .. 1 through the crossfade; fading while next != delay
    };

    // sampleRate: the host rate. colour 0..1: initial colour (0.5 neutral). size: diffuser length
    // factor, the engine passes "Reverb Size" x 20 + 2 (left) and + 3 (right); kept in
    // 0..max_size, a NaN counts as 2. Allocates about 0.6 MiB at 44,100 Hz; not for the audio
    // thread.
    reverb(double sampleRate, double colour, double size);
    ~reverb() = default;

    // Host rate: taps, diffuser lengths and buffers, colour filter and crossfade keep their
    // 44,100 Hz durations (a diffuser's loop, D + gap samples, scales with the rate). Allocates and
    // clears the diffusers when their buffers change; not for the audio thread.
    void set_rate(double sampleRate);

    // Size as above. immediate: the lengths jump (after a clear, or before any sound); otherwise
    // each diffuser crossfades to its new length inside filter().
    void set_size(double size, bool immediate);

    // Sets the colour gains and the colour filter's coefficients (x 0..1: below 0.5 towards
    // low-pass, above towards high-pass).
    void set_color(float x);

    // Processes buf[0..count-1] in place. level: "Reverb Level" value; sample t uses
    // L = max(0, level + levelMod[t x levelStep]) (step 0 or 1, null counts as 0) and gives
    // max(0, 1 - L) x dry + 4 x L x wet. color + colorOffset is the colour; set_color runs only
    // when it differs from the colour in use.
    void filter(float* buf, float level, const float* levelMod, long levelStep, float color, float colorOffset,
                long count);

    // Zeroes the diffusers (buffers, positions, last outputs), the ring, the accumulator and the
    // colour filter's state, and ends a crossfade at its target; the ring position and the colour
    // coefficients stay.
    void Clear_Buffers();

    std::vector<double> ring;
    int64_t tap[tap_count] = {};
    double accumulator = 0.0;
    int64_t ring_position = 0; // kept in 0 .. buffer_size - 1
    double rate = reference_rate;
    double size = default_size; // size the targets were computed for
    // Feedback read minus feed-forward read, in host samples: one 44,100 Hz sample, rounded to
    // whole host samples (at least 1). The two reads
    // fall apart in time, so each diffuser's echoes are pairs this far apart; keeping their
    // spacing in seconds keeps the tail's shape, and so its decay time, at every rate.
    int64_t gap = 1;
    float fade_step = 1.0f / size_fade_samples;
    diffuser_section diffuser[diffuser_count];

    // Colour filter (the FilterInt form with resonance 0.2).
    float low = 0.0f, band = 0.0f, high = 0.0f, notch = 0.0f;
    float f = 0.0f, cutoff_hz = 0.0f, cutoff_hz_raw = 0.0f, filter_rate = 0.0f;
    float drive = 0.05f, damping = 0.0f;
    int32_t type = 2;
    float colour_high_gain = 0.0f, colour_dry_gain = 1.0f, colour_low_gain = 0.0f;
    float colour = 0.0f; // colour the filter is set for (the constructor's colour at first)

private:
    int64_t diffuser_delay(int k, double forSize) const;
};
