#pragma once

// Half-band FIR interpolators and decimators (factor 2) and the 4x up/down sampler built from two
// of each, for a nonlinearity that must not alias. Linear-phase, Kaiser-windowed; every second
// coefficient is 0 except the centre, and the others are symmetric, so an output costs a quarter
// of the taps in multiplies. Blocks of samples at a time: each tap runs across the block's
// outputs, which are independent, so the loops vectorise without reordering any one sum.
// Plain C++17, no framework dependency; no allocation after construction.

#include <array>
#include <cstddef>

// Coefficients of a half-band low-pass with 4 x Pairs - 1 taps: centre 0.5 and 2 x Pairs odd-offset
// taps h[i] (i = 0 .. 2 x Pairs - 1, oldest first, h[i] = h[2 x Pairs - 1 - i]); unity gain at DC.
template <int Pairs> struct halfband_design
{
    static constexpr int side_taps = 2 * Pairs;
    std::array<float, static_cast<size_t>(side_taps)> side{};

    // beta: Kaiser window shape (larger: deeper stopband, wider transition).
    explicit halfband_design(double beta);
};

// Doubles the rate of blocks of up to MaxInput samples: input k gives outputs 2k and 2k + 1.
template <int Pairs, int MaxInput> class halfband_interpolator
{
public:
    explicit halfband_interpolator(const halfband_design<Pairs>& d) : design(&d) {}
    // in[0..n-1] -> out[0..2n-1], n at most MaxInput.
    void process(const float* in, int n, float* out);
    void reset();

private:
    static constexpr int memory = halfband_design<Pairs>::side_taps - 1; // inputs kept between blocks
    const halfband_design<Pairs>* design;
    std::array<float, static_cast<size_t>(memory + MaxInput)> line{}; // kept inputs, then the block's
    std::array<float, static_cast<size_t>(MaxInput)> sum{};
};

// Halves the rate of blocks of up to 2 x MaxOutput samples: inputs 2k and 2k + 1 give output k.
template <int Pairs, int MaxOutput> class halfband_decimator
{
public:
    explicit halfband_decimator(const halfband_design<Pairs>& d) : design(&d) {}
    // in[0..2n-1] -> out[0..n-1], n at most MaxOutput.
    void process(const float* in, int n, float* out);
    void reset();

private:
    static constexpr int memory = halfband_design<Pairs>::side_taps - 1;
    const halfband_design<Pairs>* design;
    // First and second samples of each pair, kept ones first: the side taps read the first
    // samples, the centre tap the second sample `Pairs` pairs back.
    std::array<float, static_cast<size_t>(memory + MaxOutput)> first{};
    std::array<float, static_cast<size_t>(Pairs + MaxOutput)> second{};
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
    static constexpr int block = 64;       // base-rate samples per call, at most

    oversampler4();
    oversampler4(const oversampler4&) = delete;
    oversampler4& operator=(const oversampler4&) = delete;

    // in[0..n-1] -> out[0..4n-1], n at most `block`.
    void up(const float* in, int n, float* out);
    // in[0..4n-1] -> out[0..n-1], n at most `block`.
    void down(const float* in, int n, float* out);
    void reset();

private:
    static const halfband_design<outer_pairs>& outer();
    static const halfband_design<inner_pairs>& inner();

    halfband_interpolator<outer_pairs, block> up_outer;
    halfband_interpolator<inner_pairs, 2 * block> up_inner;
    halfband_decimator<inner_pairs, 2 * block> down_inner;
    halfband_decimator<outer_pairs, block> down_outer;
    std::array<float, 2 * block> twice{}; // the 2x signal between the two stages
};
