#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define RSPL_INTERP_PAIR_SSE 1
#endif

namespace rspl
{

// The two filters the resampler runs, designed once by the constructor:
//
// - the interpolation kernel: a 10-tap windowed sinc evaluated between the samples of a mip-map level.
//   Every level is stored at twice the rate its content needs (content below 1/4 of the level's rate),
//   so the kernel only has to keep 0..0.25 and reject everything from 0.75 up: passband within 0.03 dB,
//   images at least 80 dB down. It is tabulated in 64 phases with linear interpolation between phases,
//   and every phase sums to exactly 1 so that DC passes without a phase-dependent ripple.
// - the half-band decimator: the resampler computes two samples per output sample and this linear-phase
//   95-tap half-band FIR brings them back to one. It passes 0..0.4535 of the output rate (0..20 kHz at
//   44.1 kHz) within 0.003 dB and removes 0.5465..1.0 by at least 70 dB, so whatever would fold into the
//   audible band is gone and only the 0.4535..0.5 strip may hold folded products.
//
// A plain value object: no global state, no allocation after construction, safe to share read-only
// between any number of resamplers and threads.
class InterpPack
{
public:
    static constexpr int NBR_TAPS = 10;   // kernel width, in level samples (even)
    static constexpr int TAPS_BEFORE = 4; // taps before the integer position; NBR_TAPS - TAPS_BEFORE - 1 after
    static constexpr int TAPS_AFTER = NBR_TAPS - TAPS_BEFORE - 1;
    static constexpr int PHASE_BITS = 6; // 64 kernel phases per level sample
    static constexpr int NBR_PHASES = 1 << PHASE_BITS;
    static constexpr int HB_NBR_PAIRS = 24; // odd-tap pairs of the decimator (95 taps in all)

    InterpPack();

    // Band-limited value between level samples. `data` points at the level sample at the integer part
    // of the position; the kernel reads data[-TAPS_BEFORE] .. data[TAPS_AFTER]. `frac` is the fractional
    // part of the position as an unsigned 32-bit fraction (0 .. 2^32-1 maps to 0 .. 1).
    inline float interpolate(const float* data, uint32_t frac) const;
    // Two interpolations at once (the resampler's even and odd samples): out0 and out1 are exactly
    // interpolate(data0, frac0) and interpolate(data1, frac1).
    inline void interpolate_pair(const float* data0, uint32_t frac0, const float* data1, uint32_t frac1, float& out0,
                                 float& out1) const;

    // Decimator taps at the odd offsets +-1, +-3, ..., +-(2 * HB_NBR_PAIRS - 1), nearest first. The centre
    // tap is 0.5 and every other even tap is 0; 0.5 + 2 * sum(taps) is exactly 1 (unity DC gain).
    const float* use_halfband_taps() const { return _hb_taps; }

private:
    // Per phase: the kernel taps at the start of the phase and the change to the next phase.
    alignas(16) float _coef[NBR_PHASES][NBR_TAPS];
    alignas(16) float _delta[NBR_PHASES][NBR_TAPS];
    float _hb_taps[HB_NBR_PAIRS];
};

inline float InterpPack::interpolate(const float* data, uint32_t frac) const
{
    constexpr int lerp_bits = 32 - PHASE_BITS;
    const int phase = int(frac >> lerp_bits);
    const float lerp = float(frac & ((1u << lerp_bits) - 1)) * (1.0f / float(1u << lerp_bits));
    const float* c = _coef[phase];
    const float* d = _delta[phase];
    const float* x = data - TAPS_BEFORE;
    // Two independent partial sums halve the dependency chain (no -ffast-math to reorder it for us).
    float s0 = 0;
    float s1 = 0;
    for (int k = 0; k < NBR_TAPS; k += 2)
    {
        s0 += x[k] * (c[k] + lerp * d[k]);
        s1 += x[k + 1] * (c[k + 1] + lerp * d[k + 1]);
    }
    return s0 + s1;
}

inline void InterpPack::interpolate_pair(const float* data0, uint32_t frac0, const float* data1, uint32_t frac1,
                                         float& out0, float& out1) const
{
#if RSPL_INTERP_PAIR_SSE
    // Lanes 0 and 1 hold the two partial sums of the first interpolation, lanes 2 and 3 those of
    // the second; every lane performs the scalar form's operations in the scalar form's order.
    constexpr int lerp_bits = 32 - PHASE_BITS;
    constexpr float lerp_scale = 1.0f / float(1u << lerp_bits);
    const float lerp0 = float(frac0 & ((1u << lerp_bits) - 1)) * lerp_scale;
    const float lerp1 = float(frac1 & ((1u << lerp_bits) - 1)) * lerp_scale;
    const float* c0 = _coef[frac0 >> lerp_bits];
    const float* c1 = _coef[frac1 >> lerp_bits];
    const float* d0 = _delta[frac0 >> lerp_bits];
    const float* d1 = _delta[frac1 >> lerp_bits];
    const float* x0 = data0 - TAPS_BEFORE;
    const float* x1 = data1 - TAPS_BEFORE;
    // Two neighbouring floats from each address; memcpy keeps the 8-byte reads free of any
    // alignment demand (the compiler emits plain unaligned loads).
    auto two_and_two = [](const float* a, const float* b)
    {
        double lo, hi;
        std::memcpy(&lo, a, sizeof lo);
        std::memcpy(&hi, b, sizeof hi);
        return _mm_castpd_ps(_mm_set_pd(hi, lo));
    };
    const __m128 lerp = _mm_set_ps(lerp1, lerp1, lerp0, lerp0);
    __m128 acc = _mm_setzero_ps();
    for (int k = 0; k < NBR_TAPS; k += 2)
    {
        const __m128 taps = _mm_add_ps(two_and_two(c0 + k, c1 + k), _mm_mul_ps(lerp, two_and_two(d0 + k, d1 + k)));
        acc = _mm_add_ps(acc, _mm_mul_ps(two_and_two(x0 + k, x1 + k), taps));
    }
    alignas(16) float sums[4];
    _mm_store_ps(sums, acc);
    out0 = sums[0] + sums[1];
    out1 = sums[2] + sums[3];
#else
    out0 = interpolate(data0, frac0);
    out1 = interpolate(data1, frac1);
#endif
}

} // namespace rspl
