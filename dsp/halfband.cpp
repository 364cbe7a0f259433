#include "dsp/halfband.h"

#include <cmath>

namespace
{
// Modified Bessel function of the first kind, order 0, by its power series (converges fast for
// the window's arguments, at most beta).
double bessel_i0(double x)
{
    double sum = 1.0, term = 1.0;
    const double q = x * x * 0.25;
    for (int k = 1; k < 60; ++k)
    {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}
} // namespace

template <int Pairs> halfband_design<Pairs>::halfband_design(double beta)
{
    // Taps at odd offsets t = -(2P - 1) .. 2P - 1 from the centre: 0.5 x sinc(t / 2) x window.
    const double pi = 3.14159265358979323846;
    const double half_length = 2.0 * Pairs - 1.0;
    const double norm = bessel_i0(beta);
    double h[static_cast<size_t>(side_taps)];
    double sum = 0.0;
    for (int i = 0; i < side_taps; ++i)
    {
        const double t = 2.0 * i - half_length;
        const double r = t / (half_length + 1.0);
        const double window = bessel_i0(beta * std::sqrt(1.0 - r * r)) / norm;
        h[static_cast<size_t>(i)] = std::sin(pi * t * 0.5) / (pi * t) * window;
        sum += h[static_cast<size_t>(i)];
    }
    // The side taps carry half of the DC gain, the centre tap (0.5) the other half. Each pair of
    // mirrored taps gets one value, so the folded sums below are exact.
    for (int i = 0; i < Pairs; ++i)
    {
        const auto v = static_cast<float>(h[static_cast<size_t>(i)] * 0.5 / sum);
        side[static_cast<size_t>(i)] = v;
        side[static_cast<size_t>(side_taps - 1 - i)] = v;
    }
}

namespace
{
// sum[k] = sum over j < pairs of h[j] x (w[k - j] + w[k - (2 pairs - 1) + j]), for k = 0 .. n-1;
// w points at the block's first sample, with 2 x pairs - 1 older samples before it. The taps
// run outermost so that each pass over k is independent lane by lane.
inline void folded_sums(const float* h, int pairs, const float* w, int n, float* __restrict sum)
{
    for (int k = 0; k < n; ++k)
        sum[k] = 0.0f;
    const int span = 2 * pairs - 1;
    for (int j = 0; j < pairs; ++j)
    {
        const float c = h[j];
        const float* __restrict a = w - j;
        const float* __restrict b = w - span + j;
        for (int k = 0; k < n; ++k)
            sum[k] += c * (a[k] + b[k]);
    }
}

// Keeps the last `memory` samples of line[0 .. memory + n - 1] at its start.
inline void keep_tail(float* line, int memory, int n)
{
    for (int i = 0; i < memory; ++i)
        line[i] = line[n + i];
}
} // namespace

template <int Pairs, int MaxInput>
void halfband_interpolator<Pairs, MaxInput>::process(const float* in, int n, float* out)
{
    float* w = line.data() + memory;
    for (int k = 0; k < n; ++k)
        w[k] = in[k];
    folded_sums(design->side.data(), Pairs, w, n, sum.data());
    // Zero stuffing halves the level: the interpolated phase gets twice the side taps, the other
    // phase is the input itself (twice the centre tap 0.5), delayed to the filter's centre.
    for (int k = 0; k < n; ++k)
    {
        out[2 * k] = 2.0f * sum[static_cast<size_t>(k)];
        out[2 * k + 1] = w[k - (Pairs - 1)];
    }
    keep_tail(line.data(), memory, n);
}

template <int Pairs, int MaxInput> void halfband_interpolator<Pairs, MaxInput>::reset()
{
    line.fill(0.0f);
}

template <int Pairs, int MaxOutput>
void halfband_decimator<Pairs, MaxOutput>::process(const float* in, int n, float* out)
{
    float* a = first.data() + memory;
    float* b = second.data() + Pairs;
    for (int k = 0; k < n; ++k)
    {
        a[k] = in[2 * k];
        b[k] = in[2 * k + 1];
    }
    folded_sums(design->side.data(), Pairs, a, n, out);
    // The centre tap reads the second sample of the pair `Pairs` pairs ago.
    for (int k = 0; k < n; ++k)
        out[k] += 0.5f * b[k - Pairs];
    keep_tail(first.data(), memory, n);
    keep_tail(second.data(), Pairs, n);
}

template <int Pairs, int MaxOutput> void halfband_decimator<Pairs, MaxOutput>::reset()
{
    first.fill(0.0f);
    second.fill(0.0f);
}

// Kaiser beta 7.0: about 70 dB stopband. The outer filter's transition spans 0.41 .. 0.59 of the
// base rate; the inner one's (at 4x) 0.10 .. 0.40 of its rate, wide enough because only what
// would fold onto the outer filter's passband has to go.
const halfband_design<oversampler4::outer_pairs>& oversampler4::outer()
{
    static const halfband_design<outer_pairs> d(7.0);
    return d;
}

const halfband_design<oversampler4::inner_pairs>& oversampler4::inner()
{
    static const halfband_design<inner_pairs> d(7.0);
    return d;
}

oversampler4::oversampler4() : up_outer(outer()), up_inner(inner()), down_inner(inner()), down_outer(outer()) {}

void oversampler4::up(const float* in, int n, float* out)
{
    up_outer.process(in, n, twice.data());
    up_inner.process(twice.data(), 2 * n, out);
}

void oversampler4::down(const float* in, int n, float* out)
{
    down_inner.process(in, 2 * n, twice.data());
    down_outer.process(twice.data(), n, out);
}

void oversampler4::reset()
{
    up_outer.reset();
    up_inner.reset();
    down_inner.reset();
    down_outer.reset();
}

template struct halfband_design<oversampler4::outer_pairs>;
template struct halfband_design<oversampler4::inner_pairs>;
template class halfband_interpolator<oversampler4::outer_pairs, oversampler4::block>;
template class halfband_interpolator<oversampler4::inner_pairs, 2 * oversampler4::block>;
template class halfband_decimator<oversampler4::inner_pairs, 2 * oversampler4::block>;
template class halfband_decimator<oversampler4::outer_pairs, oversampler4::block>;
