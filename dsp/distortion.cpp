#include "dsp/distortion.h"

#include "dsp/FilterInt.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ring_mask = butterworth::ring_size - 1;
// Largest error of the fitted cabinet against its 44,100 Hz response up to 16 kHz.
constexpr double cabinet_tolerance_db = 0.5;
} // namespace

butterworth::butterworth(double sampleRate, double cornerHz, bool mirroredForm)
    : rate(sampleRate), host_rate(sampleRate), mirrored(mirroredForm)
{
    design(cornerHz);
}

void butterworth::set_host_rate(double hostRate)
{
    host_rate = hostRate;
}

void butterworth::design(double cornerHz)
{
    frequency = cornerHz;
    auto three_step = [this](double designRate, double hz)
    {
        C = 1.0 / std::tan(hz * 3.141592654 / designRate);
        const double c2 = C * C;
        a0 = 1.0 / (1.0 + 1.414213562 * C + c2);
        a1 = 2.0 * a0;
        a2 = a0;
        b1 = 2.0 * a0 * (1.0 - c2);
        b2 = a0 * (1.0 - 1.414213562 * C + c2);
    };
    three_step(rate, cornerHz);
    fitted = false;
    if (host_rate == rate) return;

    const cabinet_section_coefficients reference{a0, a1, a2, b1, b2};
    if (match_cabinet_section(reference, mirrored, host_rate, cabinet_tolerance_db, fit))
        fitted = true;
    else
        three_step(host_rate, cornerHz); // the corner at least lands where it is asked for
}

void butterworth::Clear_Buffers()
{
    for (int i = 0; i < ring_size; ++i)
    {
        x_history[i] = 0.0;
        y_history[i] = 0.0;
    }
    C = 0.0;
    a0 = a1 = a2 = b1 = b2 = 0.0;
    frequency = 0.0;
    position = 0;
    fit_x1 = fit_x2 = fit_y1 = fit_y2 = 0.0;
}

double butterworth::step(double x)
{
    if (!fitted) return step_three(x);
    const double y = dsp_flush(fit.b0 * x + fit.b1 * fit_x1 + fit.b2 * fit_x2 - fit.a1 * fit_y1 - fit.a2 * fit_y2);
    fit_x2 = fit_x1;
    fit_x1 = x;
    fit_y2 = fit_y1;
    fit_y1 = y;
    last_output = y;
    return y;
}

double butterworth::step_three(double x)
{
    // The mirrored recursion (z -> -z) turns the low-pass into a high-pass whose corner lies
    // at rate / 2 - frequency.
    const double s1 = mirrored ? -a1 : a1;
    const double sb1 = mirrored ? -b1 : b1;
    // Stored outputs pass the denormal guard too: without it the mirrored section settles into
    // a limit cycle of denormal values once the input stops.
    auto recurse = [&](int p)
    {
        const int p1 = (p - 1) & ring_mask;
        const int p2 = (p - 2) & ring_mask;
        return dsp_flush(a0 * x_history[p] + s1 * x_history[p1] + a2 * x_history[p2] - sb1 * y_history[p1] -
                         b2 * y_history[p2]);
    };

    const int p0 = position & ring_mask;
    x_history[p0] = x;
    y_history[p0] = recurse(p0);
    last_output = y_history[p0];

    // The second and third steps take the first step's output as their input.
    const int pa = (p0 + 1) & ring_mask;
    x_history[pa] = dsp_flush(last_output);
    y_history[pa] = recurse(pa);

    const int pb = (p0 + 2) & ring_mask;
    x_history[pb] = dsp_flush(last_output);
    y_history[pb] = recurse(pb);

    position = (p0 + 3) & ring_mask;
    return y_history[pb];
}

distortion::distortion(double hostRate)
    : low(reference_rate, default_cabinet_hz, false), high(reference_rate, default_cabinet_hz, true)
{
    set_rate(hostRate);
}

void distortion::set_rate(double hostRate)
{
    if (!(hostRate > 0.0) || !std::isfinite(hostRate)) hostRate = reference_rate;
    host_rate = hostRate;
    // Butterworth pole pairs of order 8: Q = 1 / (2 cos((2k - 1) pi / 16)).
    const double pi = 3.14159265358979323846;
    const double w0 = 2.0 * pi * std::min(input_band_hz, 0.45 * hostRate) / hostRate;
    for (int k = 0; k < input_sections; ++k)
    {
        const double q = 1.0 / (2.0 * std::cos((2.0 * k + 1.0) * pi / 16.0));
        const double alpha = std::sin(w0) / (2.0 * q), c = std::cos(w0), a0 = 1.0 + alpha;
        input_section& f = input_filter[k];
        f.b0 = f.b2 = (1.0 - c) * 0.5 / a0;
        f.b1 = (1.0 - c) / a0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
    }
    dc_coefficient = std::exp(-2.0 * 3.14159265358979323846 * dc_blocker_hz / hostRate);
    low.set_host_rate(hostRate);
    high.set_host_rate(hostRate);
    // Redesign at the next call, for the new rate.
    low.design(low.frequency > 0.0 ? low.frequency : default_cabinet_hz);
    high.design(high.frequency > 0.0 ? high.frequency : default_cabinet_hz);
}

double distortion::bounded_cabinet_hz(double hz)
{
    if (std::isnan(hz)) return default_cabinet_hz;
    const double top = max_cabinet_fraction * reference_rate;
    return hz < min_cabinet_hz ? min_cabinet_hz : (hz > top ? top : hz);
}

void distortion::clip_antialiased(float* v, int n)
{
    // The clip's mean over each 4x sample: (F(x) - F(x')) / (x - x') with F the integral of the
    // clip (x^2 / 2 inside +-1, |x| - 1/2 outside) and x' the sample before. The average is the
    // clip for a held input; for a moving one it removes what would alias from far above the 4x
    // band. Each output depends on two inputs only and carries no state to the next, so the
    // divisions of a block overlap.
    auto integral = [](double x) { return x > 1.0 ? x - 0.5 : (x < -1.0 ? -x - 0.5 : 0.5 * x * x); };
    double before[oversampler4::factor * oversampler4::block];
    before[0] = clip_previous;
    for (int i = 1; i < n; ++i)
        before[i] = v[i - 1];
    clip_previous = v[n - 1];
    for (int i = 0; i < n; ++i)
    {
        const double x = v[i], xp = before[i];
        const double d = x - xp;
        if (std::fabs(d) > 1e-6)
        {
            v[i] = static_cast<float>((integral(x) - integral(xp)) / d);
        }
        else
        {
            const double m = 0.5 * (x + xp);
            v[i] = static_cast<float>(m < -1.0 ? -1.0 : (m > 1.0 ? 1.0 : m));
        }
    }
}

void distortion::Clear_Buffers()
{
    low.Clear_Buffers();
    high.Clear_Buffers();
    oversampler.reset();
    for (input_section& f : input_filter)
        f.s1 = f.s2 = 0.0;
    clip_previous = 0.0;
    dc_input = dc_output = 0.0;
}

void distortion::filter(float* buf, float level, const float* levelMod, long levelModStep, long count, float newMix,
                        double lowFrequency, double highFrequency)
{
    const double lowHz = bounded_cabinet_hz(lowFrequency);
    const double highHz = bounded_cabinet_hz(highFrequency);
    if (low.frequency != lowHz) low.design(lowHz);
    if (high.frequency != highHz) high.design(highHz);

    mix = newMix;
    const float g0 = level + 0.1f;
    drive = g0 * 200.0;
    const float driveF = static_cast<float>(drive);

    static const float no_modulation = 0.0f;
    const float* mod = levelMod != nullptr ? levelMod : &no_modulation;
    const long stride = levelMod != nullptr ? levelModStep : 0;

    constexpr int block = oversampler4::block;
    for (long start = 0; start < count; start += block)
    {
        const int n = static_cast<int>(count - start < block ? count - start : block);
        float* out = buf + start;
        const float* m = mod + start * stride;

        float driven[block];
        for (int t = 0; t < n; ++t)
        {
            double band = out[t];
            for (input_section& f : input_filter)
            {
                const double y = f.b0 * band + f.s1;
                f.s1 = dsp_flush(f.b1 * band - f.a1 * y + f.s2);
                f.s2 = dsp_flush(f.b2 * band - f.a2 * y);
                band = y;
            }
            const float u = dsp_flush((m[t * stride] + g0) * static_cast<float>(band));
            driven[t] = u * driveF;
        }

        // The clip at four times the rate: its harmonics above the audio band are filtered out
        // before they can fold back.
        float fast[oversampler4::factor * block];
        oversampler.up(driven, n, fast);
        clip_antialiased(fast, oversampler4::factor * n);
        float clipped[block];
        oversampler.down(fast, n, clipped);

        for (int t = 0; t < n; ++t)
        {
            // A clip of an asymmetric wave leaves a DC offset; it would thump when the note ends.
            const double c = clipped[t];
            const double blocked = dsp_flush(c - dc_input + dc_coefficient * dc_output);
            dc_input = c;
            dc_output = blocked;
            const double x = dsp_flush(blocked);

            if (mix == 0.0f)
            {
                out[t] = static_cast<float>(0.75 * low.step(x));
            }
            else if (mix == 1.0f)
            {
                out[t] = static_cast<float>(0.75 * high.step(x));
            }
            else
            {
                const double yLow = low.step(x);
                const double yHigh = high.step(x);
                out[t] = static_cast<float>(0.75 * yHigh) * mix + static_cast<float>(0.75 * yLow) * (1.0f - mix);
            }
        }
    }
}
