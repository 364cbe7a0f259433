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
    // The side taps carry half of the DC gain, the centre tap (0.5) the other half.
    for (int i = 0; i < side_taps; ++i)
        side[static_cast<size_t>(i)] = static_cast<float>(h[static_cast<size_t>(i)] * 0.5 / sum);
}

template <int Pairs> void halfband_interpolator<Pairs>::process(float x, float& first, float& second)
{
    position = position == 0 ? n - 1 : position - 1;
    history[static_cast<size_t>(position)] = x;
    history[static_cast<size_t>(position + n)] = x;
    const float* w = history.data() + position; // w[j] = input j samples ago
    float acc = 0.0f;
    for (int j = 0; j < n; ++j)
        acc += design->side[static_cast<size_t>(j)] * w[j];
    // Zero stuffing halves the level: the interpolated phase gets twice the side taps, the other
    // phase is the input itself (twice the centre tap 0.5), delayed to the filter's centre.
    first = 2.0f * acc;
    second = w[Pairs - 1];
}

template <int Pairs> void halfband_interpolator<Pairs>::reset()
{
    history.fill(0.0f);
    position = 0;
}

template <int Pairs> float halfband_decimator<Pairs>::process(float first, float second)
{
    position = position == 0 ? n - 1 : position - 1;
    even[static_cast<size_t>(position)] = first;
    even[static_cast<size_t>(position + n)] = first;
    const float* w = even.data() + position;
    float acc = 0.0f;
    for (int j = 0; j < n; ++j)
        acc += design->side[static_cast<size_t>(j)] * w[j];
    // The centre tap reads the second sample of the pair `Pairs` pairs ago.
    const size_t slots = centre_line.size();
    const size_t oldest = (static_cast<size_t>(centre_position) + 1) % slots;
    acc += 0.5f * centre_line[oldest];
    centre_line[oldest] = second;
    centre_position = static_cast<int>(oldest);
    return acc;
}

template <int Pairs> void halfband_decimator<Pairs>::reset()
{
    even.fill(0.0f);
    centre_line.fill(0.0f);
    position = 0;
    centre_position = 0;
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

void oversampler4::up(float x, float out[factor])
{
    float a = 0.0f, b = 0.0f;
    up_outer.process(x, a, b);
    up_inner.process(a, out[0], out[1]);
    up_inner.process(b, out[2], out[3]);
}

float oversampler4::down(const float in[factor])
{
    const float a = down_inner.process(in[0], in[1]);
    const float b = down_inner.process(in[2], in[3]);
    return down_outer.process(a, b);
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
template class halfband_interpolator<oversampler4::outer_pairs>;
template class halfband_interpolator<oversampler4::inner_pairs>;
template class halfband_decimator<oversampler4::outer_pairs>;
template class halfband_decimator<oversampler4::inner_pairs>;
