#include "dsp/distortion.h"

#include "dsp/FilterInt.h"

#include <cmath>

namespace
{
constexpr int ring_mask = butterworth::ring_size - 1;
} // namespace

butterworth::butterworth(double sampleRate, double cornerHz) : rate(sampleRate)
{
    design(cornerHz);
}

void butterworth::design(double cornerHz)
{
    frequency = cornerHz;
    C = 1.0 / std::tan(cornerHz * 3.141592654 / rate);
    const double c2 = C * C;
    a0 = 1.0 / (1.0 + 1.414213562 * C + c2);
    a1 = 2.0 * a0;
    a2 = a0;
    b1 = 2.0 * a0 * (1.0 - c2);
    b2 = a0 * (1.0 - 1.414213562 * C + c2);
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
}

double butterworth::step(double x, bool mirrored)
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

distortion::distortion(double sampleRate) : low(sampleRate, default_cabinet_hz), high(sampleRate, default_cabinet_hz) {}

double distortion::bounded_cabinet_hz(double hz, double designRate)
{
    if (std::isnan(hz)) return default_cabinet_hz;
    const double top = max_cabinet_fraction * designRate;
    return hz < min_cabinet_hz ? min_cabinet_hz : (hz > top ? top : hz);
}

void distortion::Clear_Buffers()
{
    low.Clear_Buffers();
    high.Clear_Buffers();
}

void distortion::filter(float* buf, float level, const float* levelMod, long levelModStep, long count, float newMix,
                        double lowFrequency, double highFrequency)
{
    const double lowHz = bounded_cabinet_hz(lowFrequency, low.rate);
    const double highHz = bounded_cabinet_hz(highFrequency, high.rate);
    if (low.frequency != lowHz) low.design(lowHz);
    if (high.frequency != highHz) high.design(highHz);

    mix = newMix;
    const float g0 = level + 0.1f;
    drive = g0 * 200.0;

    static const float no_modulation = 0.0f;
    const float* mod = levelMod != nullptr ? levelMod : &no_modulation;
    const long stride = levelMod != nullptr ? levelModStep : 0;

    for (long t = 0; t < count; ++t)
    {
        const float u = dsp_flush((mod[t * stride] + g0) * buf[t]);
        double x = u * drive;
        x = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
        x = dsp_flush(x);

        if (mix == 0.0f)
        {
            buf[t] = static_cast<float>(0.75 * low.step(x, false));
        }
        else if (mix == 1.0f)
        {
            buf[t] = static_cast<float>(0.75 * high.step(x, true));
        }
        else
        {
            const double yLow = low.step(x, false);
            const double yHigh = high.step(x, true);
            buf[t] = static_cast<float>(0.75 * yHigh) * mix + static_cast<float>(0.75 * yLow) * (1.0f - mix);
        }
    }
}
