#include "resources/low_pass_corner.h"

#include "dsp/FilterInt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

// Gain of an impulse response at `hz`, by the Goertzel recursion.
double gain_at(const std::vector<float>& response, double hz)
{
    const double c = 2.0 * std::cos(2.0 * kPi * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (float x : response)
    {
        const double s = static_cast<double>(x) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}
} // namespace

// The impulse is small, so the filter's cubic band damping plays no part, and the response is long
// enough to have died away at the lowest cutoff. Above a resonance peak the response falls
// steadily, so the first point below -3 dB on a scan from the bottom brackets the corner.
double low_pass_corner_hz(float cutoff, float resonance)
{
    std::vector<float> response(1 << 14, 0.0f);
    response[0] = 1e-3f;
    FilterInt filter;
    filter.Set(cutoff, resonance, static_cast<float>(kRate));
    filter.filter(response.data(), 1.0f, nullptr, 0, 0.0f, nullptr, 0, 0.0f, nullptr, 0,
                  static_cast<long>(response.size()));
    const double threshold = gain_at(response, 0.0) / std::sqrt(2.0);
    double below = 10.0, above = below;
    while (above < kRate / 2.0 && gain_at(response, above) >= threshold)
    {
        below = above;
        above *= std::pow(2.0, 1.0 / 6.0);
    }
    if (above >= kRate / 2.0) return kRate / 2.0;
    for (int i = 0; i < 40; ++i)
    {
        const double middle = std::sqrt(below * above);
        (gain_at(response, middle) >= threshold ? below : above) = middle;
    }
    return std::sqrt(below * above);
}

// The corner grows about as the knob squared, which the search uses as its step.
float cutoff_for_corner(double hz, float resonance)
{
    double knob = std::sqrt(hz / (0.22 * kRate));
    for (int i = 0; i < 30; ++i)
    {
        knob = std::clamp(knob, 0.0, 1.0);
        const double corner = low_pass_corner_hz(static_cast<float>(knob), resonance);
        if (std::abs(corner / hz - 1.0) < 1e-4) break;
        knob *= std::sqrt(hz / corner);
    }
    return static_cast<float>(std::clamp(knob, 0.0, 1.0));
}
