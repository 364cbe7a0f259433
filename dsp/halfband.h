#pragma once

// Half-band FIR interpolators and decimators (factor 2) and the 4x up/down sampler built from two
// of each, for a nonlinearity that must not alias. Linear-phase, Kaiser-windowed; every second
// coefficient is 0 except the centre, so a polyphase step costs half the taps.
// Plain C++17, no framework dependency; no allocation after construction.

#include <array>
#include <cstddef>

// Coefficients of a half-band low-pass with 4 x Pairs - 1 taps: centre 0.5 and 2 x Pairs odd-offset
// taps h[i] (i = 0 .. 2 x Pairs - 1, oldest first); unity gain at DC.
template <int Pairs> struct halfband_design
{
    static constexpr int side_taps = 2 * Pairs;
    std::array<float, static_cast<size_t>(side_taps)> side{};

    // beta: Kaiser window shape (larger: deeper stopband, wider transition).
    explicit halfband_design(double beta);
};

// Doubles the rate: each input gives two outputs.
template <int Pairs> class halfband_interpolator
{
public:
    explicit halfband_interpolator(const halfband_design<Pairs>& d) : design(&d) {}
    void process(float x, float& first, float& second);
    void reset();

private:
    static constexpr int n = halfband_design<Pairs>::side_taps;
    const halfband_design<Pairs>* design;
    std::array<float, static_cast<size_t>(2 * n)> history{}; // inputs, written twice so a window never wraps
    int position = 0;
};

// Halves the rate: two inputs (the earlier first) give one output.
template <int Pairs> class halfband_decimator
{
public:
    explicit halfband_decimator(const halfband_design<Pairs>& d) : design(&d) {}
    float process(float first, float second);
    void reset();

private:
    static constexpr int n = halfband_design<Pairs>::side_taps;
    const halfband_design<Pairs>* design;
    std::array<float, static_cast<size_t>(2 * n)> even{};        // first samples of each pair, written twice
    std::array<float, static_cast<size_t>(Pairs)> centre_line{}; // second samples of the last `Pairs` pairs
    int position = 0;
    int centre_position = 0;
};

// 4x up- and down-sampling for one channel: base rate <-> 2x (long filter: flat to about 0.41 of
// the base rate, 70 dB down from 0.59) <-> 4x (short filter, only what folds into the audio band).
// The round trip delays the signal by about 27 base-rate samples.
class oversampler4
{
public:
    static constexpr int factor = 4;
    static constexpr int outer_pairs = 12; // 47 taps at 2x
    static constexpr int inner_pairs = 5;  // 19 taps at 4x

    oversampler4();
    oversampler4(const oversampler4&) = delete;
    oversampler4& operator=(const oversampler4&) = delete;

    void up(float x, float out[factor]);
    float down(const float in[factor]);
    void reset();

private:
    static const halfband_design<outer_pairs>& outer();
    static const halfband_design<inner_pairs>& inner();

    halfband_interpolator<outer_pairs> up_outer;
    halfband_interpolator<inner_pairs> up_inner;
    halfband_decimator<inner_pairs> down_inner;
    halfband_decimator<outer_pairs> down_outer;
};
