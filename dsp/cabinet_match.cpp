#include "dsp/cabinet_match.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
using complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
constexpr double reference_rate = 44100.0;
constexpr double matched_top_hz = 16000.0;
constexpr int grid_points = 160;

// The section's response at z: per input sample the biquad runs three steps, the first on the
// input and the next two on the first step's output. With Y0, Y1, Y2 the three step outputs of a
// sample and ' the previous sample:
//   Y0 = a0 u + (a1 + a2) Y0' - b2 Y1' - b1 Y2'
//   Y1 = (a0 - b1) Y0 + a1 u + a2 Y0' - b2 Y2'
//   Y2 = (a0 + a1 - b2) Y0 - b1 Y1 + a2 u          (the output)
// The mirrored form negates a1 and b1.
complex section_response(const cabinet_section_coefficients& c, bool mirrored, complex z)
{
    const double a0 = c.a0, a2 = c.a2, b2 = c.b2;
    const double a1 = mirrored ? -c.a1 : c.a1, b1 = mirrored ? -c.b1 : c.b1;
    const complex zi = 1.0 / z;
    complex m[3][4] = {{1.0 - (a1 + a2) * zi, b2 * zi, b1 * zi, a0},
                       {-(a0 - b1) - a2 * zi, 1.0, b2 * zi, a1},
                       {-(a0 + a1 - b2), b1, 1.0, a2}};
    for (int i = 0; i < 3; ++i)
    {
        int p = i;
        for (int j = i + 1; j < 3; ++j)
            if (std::abs(m[j][i]) > std::abs(m[p][i])) p = j;
        for (int k = 0; k < 4; ++k)
            std::swap(m[i][k], m[p][k]);
        if (std::abs(m[i][i]) == 0.0) return 0.0;
        for (int j = i + 1; j < 3; ++j)
        {
            const complex f = m[j][i] / m[i][i];
            for (int k = i; k < 4; ++k)
                m[j][k] -= f * m[i][k];
        }
    }
    complex y[3];
    for (int i = 2; i >= 0; --i)
    {
        complex s = m[i][3];
        for (int k = i + 1; k < 3; ++k)
            s -= m[i][k] * y[k];
        y[i] = s / m[i][i];
    }
    return y[2];
}

bool solve5(double a[5][6], double x[5])
{
    for (int i = 0; i < 5; ++i)
    {
        int p = i;
        for (int j = i + 1; j < 5; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[p][i])) p = j;
        if (!(std::fabs(a[p][i]) > 1e-300)) return false;
        for (int k = 0; k <= 5; ++k)
            std::swap(a[i][k], a[p][k]);
        for (int j = i + 1; j < 5; ++j)
        {
            const double f = a[j][i] / a[i][i];
            for (int k = i; k <= 5; ++k)
                a[j][k] -= f * a[i][k];
        }
    }
    for (int i = 4; i >= 0; --i)
    {
        double s = a[i][5];
        for (int k = i + 1; k < 5; ++k)
            s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    return std::all_of(x, x + 5, [](double v) { return std::isfinite(v); });
}

// Spectral factor of p0 + p1 cos w + p2 cos 2w = g |1 + c1 z^-1 + c2 z^-2|^2 with both roots
// inside the unit circle. With x = 2 cos w the polynomial is (p0 - p2) + p1 x / 2 + p2 x^2 / 2;
// each root x_i gives a factor root r_i with r_i + 1 / r_i = x_i.
bool spectral_factor(double p0, double p1, double p2, double& c1, double& c2, double& g)
{
    auto inside = [](complex x)
    {
        complex r = (x - std::sqrt(x * x - 4.0)) * 0.5;
        return std::abs(r) > 1.0 ? 1.0 / r : r;
    };
    if (std::fabs(p2) < 1e-12 * std::fabs(p0))
    {
        if (std::fabs(p1) < 1e-12 * std::fabs(p0))
        {
            c1 = c2 = 0.0;
        }
        else
        {
            const complex r = inside(complex(-2.0 * (p0 - p2) / p1, 0.0));
            c1 = -r.real();
            c2 = 0.0;
        }
    }
    else
    {
        const complex d = std::sqrt(complex(p1 * p1 * 0.25 - 2.0 * p2 * (p0 - p2), 0.0));
        const complex r1 = inside((-p1 * 0.5 + d) / p2), r2 = inside((-p1 * 0.5 - d) / p2);
        c1 = -(r1 + r2).real();
        c2 = (r1 * r2).real();
    }
    const double dc = (1.0 + c1 + c2) * (1.0 + c1 + c2);
    g = (p0 + p1 + p2) / dc;
    return std::isfinite(c1) && std::isfinite(c2) && std::isfinite(g) && g > 0.0 && std::fabs(c2) < 1.0;
}

double biquad_gain(const biquad_coefficients& q, double hz, double rate)
{
    const complex z1 = std::polar(1.0, -2.0 * pi * hz / rate);
    const complex n = q.b0 + z1 * (q.b1 + z1 * q.b2);
    const complex d = 1.0 + z1 * (q.a1 + z1 * q.a2);
    return std::abs(n / d);
}

// One weighted fit: p(w) / q(w) against the squared target by iterated, reweighted linear least
// squares on the relative error.
bool fit_once(const double* hz, const double* target, const double* weight, double rate, biquad_coefficients& out)
{
    double q_previous[grid_points];
    std::fill(q_previous, q_previous + grid_points, 1.0);
    double x[5] = {};
    for (int iteration = 0; iteration < 8; ++iteration)
    {
        double a[5][6] = {};
        for (int k = 0; k < grid_points; ++k)
        {
            const double w = 2.0 * pi * hz[k] / rate;
            const double c1 = std::cos(w), c2 = std::cos(2.0 * w);
            const double s = std::sqrt(weight[k]) / (target[k] * q_previous[k]);
            const double row[5] = {s, s * c1, s * c2, -target[k] * c1 * s, -target[k] * c2 * s};
            const double rhs = target[k] * s;
            for (int i = 0; i < 5; ++i)
            {
                for (int j = 0; j < 5; ++j)
                    a[i][j] += row[i] * row[j];
                a[i][5] += row[i] * rhs;
            }
        }
        if (!solve5(a, x)) return false;
        for (int k = 0; k < grid_points; ++k)
        {
            const double w = 2.0 * pi * hz[k] / rate;
            // An intermediate denominator may dip below 0 somewhere; the weights only need its size.
            q_previous[k] = std::max(std::fabs(1.0 + x[3] * std::cos(w) + x[4] * std::cos(2.0 * w)), 1e-9);
        }
    }
    double n1, n2, gn, d1, d2, gd;
    if (!spectral_factor(x[0], x[1], x[2], n1, n2, gn) || !spectral_factor(1.0, x[3], x[4], d1, d2, gd)) return false;
    const double gain = std::sqrt(gn / gd);
    out.b0 = gain;
    out.b1 = gain * n1;
    out.b2 = gain * n2;
    out.a1 = d1;
    out.a2 = d2;
    return true;
}
} // namespace

double cabinet_section_gain(const cabinet_section_coefficients& c, bool mirrored, double hz)
{
    return std::abs(section_response(c, mirrored, std::polar(1.0, 2.0 * pi * hz / reference_rate)));
}

bool match_cabinet_section(const cabinet_section_coefficients& c, bool mirrored, double rate, double tolerance_db,
                           biquad_coefficients& out)
{
    if (!(rate > 0.0) || !std::isfinite(rate)) return false;
    const double top = 0.999 * rate * 0.5;
    const double held = 0.9999 * reference_rate * 0.5;
    auto goal = [&](double hz) { return cabinet_section_gain(c, mirrored, std::min(hz, held)); };

    double hz[grid_points], target[grid_points], weight[grid_points];
    for (int k = 0; k < grid_points; ++k)
    {
        hz[k] = top * (k + 0.5) / grid_points;
        const double g = goal(hz[k]);
        target[k] = std::max(g * g, 1e-24);
    }

    // Heavier weights above 16 kHz keep the response there tame; lighter ones match the band
    // below more closely. The first fit that passes the checks is taken.
    for (double above : {0.02, 0.3, 1.0})
    {
        for (int k = 0; k < grid_points; ++k)
            weight[k] = hz[k] <= 16500.0 ? 1.0 : above;
        biquad_coefficients q;
        if (!fit_once(hz, target, weight, rate, q)) continue;

        double worst_below = 0.0, worst_rise = -1e9;
        for (double f = 20.0; f < top; f += 100.0)
        {
            const double error = 20.0 * std::log10(biquad_gain(q, f, rate) / goal(f));
            if (!std::isfinite(error)) worst_below = 1e9;
            if (f <= matched_top_hz)
                worst_below = std::max(worst_below, std::fabs(error));
            else
                worst_rise = std::max(worst_rise, error);
        }
        if (worst_below <= tolerance_db && worst_rise <= 3.0)
        {
            out = q;
            return true;
        }
    }
    return false;
}
