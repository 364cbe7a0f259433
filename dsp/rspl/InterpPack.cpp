#include "dsp/rspl/InterpPack.h"

#include <cmath>

namespace rspl
{

namespace
{

constexpr double pi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0 (series; converges fast for the betas used here).
double bessel_i0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double q = x * x * 0.25;
    for (int k = 1; k < 64; ++k)
    {
        term *= q / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

double sinc(double x)
{
    return (x == 0.0) ? 1.0 : std::sin(pi * x) / (pi * x);
}

// Kernel design: cutoff 0.47 of the level rate, Kaiser beta 8.5 with the pedestal removed so the window
// (and the kernel) reaches exactly 0 at +-NBR_TAPS/2. Chosen numerically: with 64 linearly interpolated
// phases the passband 0..0.25 stays within 0.03 dB and everything from 0.75 up is below -83 dB.
constexpr double kernel_cutoff = 0.47;
constexpr double kernel_beta = 8.5;

// Decimator design: Kaiser-windowed half-band, beta 7.0, 4 * HB_NBR_PAIRS - 1 taps.
constexpr double hb_beta = 7.0;

double kernel_value(double x, double i0b)
{
    const double half_width = InterpPack::NBR_TAPS * 0.5;
    const double r = x / half_width;
    if (r <= -1.0 || r >= 1.0) return 0.0;
    const double w = (bessel_i0(kernel_beta * std::sqrt(1.0 - r * r)) - 1.0) / (i0b - 1.0);
    return 2.0 * kernel_cutoff * sinc(2.0 * kernel_cutoff * x) * w;
}

} // namespace

InterpPack::InterpPack()
{
    // Phases 0..NBR_PHASES; the last one (fraction 1.0) only serves as the end point of the last delta.
    double taps[NBR_PHASES + 1][NBR_TAPS];
    const double kernel_i0b = bessel_i0(kernel_beta);
    for (int ph = 0; ph <= NBR_PHASES; ++ph)
    {
        const double frac = double(ph) / NBR_PHASES;
        double sum = 0.0;
        for (int k = 0; k < NBR_TAPS; ++k)
        {
            taps[ph][k] = kernel_value(double(k - TAPS_BEFORE) - frac, kernel_i0b);
            sum += taps[ph][k];
        }
        for (int k = 0; k < NBR_TAPS; ++k)
            taps[ph][k] /= sum;
    }
    for (int ph = 0; ph < NBR_PHASES; ++ph)
    {
        for (int k = 0; k < NBR_TAPS; ++k)
        {
            _coef[ph][k] = float(taps[ph][k]);
            _delta[ph][k] = float(taps[ph + 1][k] - taps[ph][k]);
        }
    }

    const double hb_half_len = 2.0 * HB_NBR_PAIRS; // window reaches 0 one tap beyond the last odd tap
    const double i0b = bessel_i0(hb_beta);
    double hb[HB_NBR_PAIRS];
    double sum = 0.0;
    for (int j = 0; j < HB_NBR_PAIRS; ++j)
    {
        const int k = 2 * j + 1;
        const double r = double(k) / hb_half_len;
        const double w = bessel_i0(hb_beta * std::sqrt(1.0 - r * r)) / i0b;
        hb[j] = 0.5 * sinc(0.5 * k) * w;
        sum += hb[j];
    }
    // Unity DC gain: centre 0.5 plus both sides of the odd taps must give 1.
    for (int j = 0; j < HB_NBR_PAIRS; ++j)
        _hb_taps[j] = float(hb[j] * (0.25 / sum));
}

} // namespace rspl
