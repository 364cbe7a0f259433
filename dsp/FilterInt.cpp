#include "dsp/FilterInt.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

FilterInt::FilterInt() = default;

namespace
{
// Chamberlin loop with coefficients (f, q): the denominator of every output is
// 1 - T z^-1 + D z^-2 with T = 2 - q f - f^2 and D = 1 - q f; the low-pass output is f^2 z^-1 over it.
struct Loop
{
    double T;
    double D;
};

inline Loop loop_of(double f, double q)
{
    return {2.0 - q * f - f * f, 1.0 - q * f};
}

// cos w of the low-pass -3 dB point (|low-pass|^2 = 1/2 with unity gain at DC). With
// c = cos w, |1 - T e^-jw + D e^-2jw|^2 = (1 - D)^2 + T^2 - 2 T (1 + D) c + 4 D c^2, which has to
// equal 2 f^4; the first crossing from DC is the largest root in -1..1 (-1 when there is none).
double low_pass_corner_cos(double f, double q)
{
    const Loop l = loop_of(f, q);
    const double a = 4.0 * l.D;
    const double b = -2.0 * l.T * (1.0 + l.D);
    const double c = (1.0 - l.D) * (1.0 - l.D) + l.T * l.T - 2.0 * f * f * f * f;
    double root = -1.0;
    auto consider = [&root](double x)
    {
        if (x <= 1.0 && x >= -1.0 && x > root) root = x;
    };
    if (std::fabs(a) < 1e-12)
    {
        if (b != 0.0) consider(-c / b);
    }
    else
    {
        const double disc = b * b - 4.0 * a * c;
        if (disc >= 0.0)
        {
            const double r = std::sqrt(disc);
            consider((-b + r) / (2.0 * a));
            consider((-b - r) / (2.0 * a));
        }
    }
    return root;
}

// The f whose low-pass -3 dB point, with damping q, lies at angular frequency w: Newton on
// g(f) = |1 - T e^-jw + D e^-2jw|^2 - 2 f^4, which falls as f rises, from the estimate f0.
double f_for_corner(double w, double q, double f0)
{
    const double c1 = std::cos(w), s1 = -std::sin(w);
    const double c2 = std::cos(2.0 * w), s2 = -std::sin(2.0 * w);
    double f = f0;
    for (int i = 0; i < 8; ++i)
    {
        const Loop l = loop_of(f, q);
        const double xr = 1.0 - l.T * c1 + l.D * c2;
        const double xi = -l.T * s1 + l.D * s2;
        const double dT = -q - 2.0 * f, dD = -q; // derivatives of T and D by f
        const double dxr = -dT * c1 + dD * c2;
        const double dxi = -dT * s1 + dD * s2;
        const double g = xr * xr + xi * xi - 2.0 * f * f * f * f;
        const double dg = 2.0 * (xr * dxr + xi * dxi) - 8.0 * f * f * f;
        if (!(dg < 0.0)) break;
        const double next = std::clamp(f - g / dg, 0.5 * f, 2.0 * f);
        if (std::fabs(next - f) < 1e-12 * f)
        {
            f = next;
            break;
        }
        f = next;
    }
    return f;
}

// Highest pole angle a mapped loop may take (radians per sample): keeps a loop at a rate below the
// reference from folding its resonance over half the sample rate.
constexpr double max_pole_angle = 0.9 * 3.14159265358979323846;
// Damping range over which the mapping moves from keeping the poles to keeping the corner.
constexpr double blend_low_damping = 0.4;
constexpr double blend_high_damping = 1.0;
} // namespace

void svf_map_to_rate(float& fOut, float& dampingOut, float rate)
{
    if (!(rate > 0.0f) || rate == svf_reference_rate) return;
    const double k = static_cast<double>(svf_reference_rate) / static_cast<double>(rate);
    const double f = fOut, q = dampingOut;
    const Loop l = loop_of(f, q);
    const double disc = l.T * l.T - 4.0 * l.D;
    double fr, qr;
    if (disc < 0.0 && l.D > 0.0)
    {
        // Complex poles r e^(+-j theta): the same ringing frequency and decay per second at this
        // rate are r^k e^(+-j k theta).
        const double theta =
            std::min(std::acos(std::clamp(l.T / (2.0 * std::sqrt(l.D)), -1.0, 1.0)) * k, max_pole_angle);
        const double Dr = std::exp(k * std::log(l.D));
        const double Tr = 2.0 * std::sqrt(Dr) * std::cos(theta);
        fr = std::sqrt(std::max(0.0, 1.0 + Dr - Tr));
        qr = fr > 0.0 ? (1.0 - Dr) / fr : q;
        // With little resonance the ear follows the corner more than the (flat) peak: toward
        // full damping f moves over to the value that keeps the -3 dB corner.
        const double blend = std::clamp((q - blend_low_damping) / (blend_high_damping - blend_low_damping), 0.0, 1.0);
        if (blend > 0.0)
        {
            const double w = std::min(std::acos(low_pass_corner_cos(f, q)) * k, max_pole_angle);
            fr += blend * (f_for_corner(w, qr, fr) - fr);
        }
    }
    else
    {
        // Real poles (no resonance): the damping stays and f moves the -3 dB corner to the same Hz.
        const double w = std::min(std::acos(low_pass_corner_cos(f, q)) * k, max_pole_angle);
        qr = q;
        fr = f_for_corner(w, q, f * k);
    }
    fOut = static_cast<float>(fr);
    dampingOut = static_cast<float>(qr);
}

void FilterInt::Set(float cutoff, float resonance, float sampleRate, int newType, bool)
{
    if (cutoff == cached_cutoff && resonance == cached_resonance && sampleRate == cached_rate && newType == cached_type)
        return;

    rate = sampleRate;
    cached_cutoff = cutoff;
    cached_resonance = resonance;
    cached_type = newType;
    cached_rate = sampleRate;
    type = 2;

    // The law is that of the reference rate; other rates get the same response in Hz.
    cutoff_hz_raw = svf_cutoff_hz_raw(cutoff);
    cutoff_hz = svf_clamp_cutoff_hz(cutoff_hz_raw);
    f = svf_frequency_coefficient(cutoff_hz, svf_reference_rate);

    // 2 / f - f / 2 keeps the loop stable at high cutoffs; 2 (1 - q^0.25) sets the resonance.
    float d = 2.0f / f - f * 0.5f;
    d = svf_min(d, 2.0f);
    d = svf_min(d, 2.0f * (1.0f - std::sqrt(std::sqrt(resonance))));
    damping = d;
    svf_map_to_rate(f, damping, sampleRate);
}

void FilterInt::Set_Pair(FilterInt& left, FilterInt& right, float cutoff, float resonance, float sampleRate)
{
    left.Set(cutoff, resonance, sampleRate);
    if (cutoff == right.cached_cutoff && resonance == right.cached_resonance && sampleRate == right.cached_rate &&
        right.cached_type == 2)
        return;
    // The left filter's coefficients are what Set computes from these inputs.
    right.rate = left.rate;
    right.cached_cutoff = left.cached_cutoff;
    right.cached_resonance = left.cached_resonance;
    right.cached_type = left.cached_type;
    right.cached_rate = left.cached_rate;
    right.type = left.type;
    right.cutoff_hz_raw = left.cutoff_hz_raw;
    right.cutoff_hz = left.cutoff_hz;
    right.f = left.f;
    right.damping = left.damping;
}

void FilterInt::clear_state()
{
    low = 0.0f;
    band = 0.0f;
    high = 0.0f;
    notch[0] = 0.0f;
    notch[1] = 0.0f;
}

void FilterInt::reset_to_note_start()
{
    clear_state();
    drive = 0.05f;
    damping = 0.01f;
    type = 2;
    cached_cutoff = 0.0f;
    cached_resonance = 0.0f;
    cached_type = 0;
    cached_rate = 0.0f;
}

namespace
{
// The cubic term adds drive x band^2 to the loop's f x q. The linear loop is stable while
// f^2 + 2 f q < 4; with the cubic term it needs f^2 + 2 f q + 2 drive band^2 < 4 as well, or a loud
// band state near half the sample rate pushes itself on and sticks there. Above half of that margin
// the term grows only linearly (drive x limit x band): then the loop keeps at least half its margin
// at any level. Ordinary playing, resonant or not, stays below the limit and is unaffected.
struct CubicLimit
{
    float square; // band^2 above which the term turns linear
    float gain;   // drive x square: the term's slope there
};

inline CubicLimit cubic_limit(float f, float q, float drive)
{
    const float margin = 4.0f - f * f - 2.0f * f * q;
    const float gain = margin > 0.0f ? 0.25f * margin : 0.0f;
    return {drive > 0.0f ? gain / drive : 0.0f, gain};
}

inline float cubic_term(float band, float drive, const CubicLimit& limit)
{
    const float square = band * band;
    return square > limit.square ? limit.gain * band : drive * band * band * band;
}

inline float effective_gain(float gain, const float* mod)
{
    const float g = gain + (mod != nullptr ? *mod : 0.0f);
    return g > 0.0f ? g : 0.0f;
}

// One loop per set of enabled outputs, so the common single-output case has no branch inside.
template <bool UseLow, bool UseBand, bool UseHigh>
void run_svf(FilterInt& s, float* buf, long count, float gl, float gb, float gh)
{
    float low = s.low;
    float band = s.band;
    float high = s.high;
    float notch = s.notch[0];
    const float f = s.f;
    const float q = s.damping;
    const float drive = s.drive;
    const CubicLimit limit = cubic_limit(f, q, drive);

    for (long i = 0; i < count; ++i)
    {
        float x = dsp_flush(buf[i]);
        x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
        notch = x - q * band;
        const float lowNew = band * f + low;
        high = notch - lowNew;
        const float bandNew = high * f + band - cubic_term(band, drive, limit);
        low = dsp_flush(lowNew);
        band = dsp_flush(bandNew);

        float out = 0.0f;
        if constexpr (UseHigh) out = gh * high;
        if constexpr (UseBand) out = UseHigh ? out + gb * band : gb * band;
        if constexpr (UseLow) out = (UseHigh || UseBand) ? out + gl * low : gl * low;
        buf[i] = out;
    }

    s.low = low;
    s.band = band;
    s.high = high;
    s.notch[0] = notch;
    s.notch[1] = notch;
}
// run_svf for two filters at once; each channel performs exactly run_svf's operations.
template <bool UseLow, bool UseBand, bool UseHigh>
void run_svf_pair(FilterInt& sl, FilterInt& sr, float* bufL, float* bufR, long count, float gl, float gb, float gh)
{
    float low[2] = {sl.low, sr.low};
    float band[2] = {sl.band, sr.band};
    float high[2] = {sl.high, sr.high};
    float notch[2] = {sl.notch[0], sr.notch[0]};
    const float f[2] = {sl.f, sr.f};
    const float q[2] = {sl.damping, sr.damping};
    const float drive[2] = {sl.drive, sr.drive};
    const CubicLimit limit[2] = {cubic_limit(f[0], q[0], drive[0]), cubic_limit(f[1], q[1], drive[1])};
    float* const buf[2] = {bufL, bufR};

    for (long i = 0; i < count; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            float x = dsp_flush(buf[c][i]);
            x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
            notch[c] = x - q[c] * band[c];
            const float lowNew = band[c] * f[c] + low[c];
            high[c] = notch[c] - lowNew;
            const float bandNew = high[c] * f[c] + band[c] - cubic_term(band[c], drive[c], limit[c]);
            low[c] = dsp_flush(lowNew);
            band[c] = dsp_flush(bandNew);

            float out = 0.0f;
            if constexpr (UseHigh) out = gh * high[c];
            if constexpr (UseBand) out = UseHigh ? out + gb * band[c] : gb * band[c];
            if constexpr (UseLow) out = (UseHigh || UseBand) ? out + gl * low[c] : gl * low[c];
            buf[c][i] = out;
        }
    }

    FilterInt* s[2] = {&sl, &sr};
    for (int c = 0; c < 2; ++c)
    {
        s[c]->low = low[c];
        s[c]->band = band[c];
        s[c]->high = high[c];
        s[c]->notch[0] = notch[c];
        s[c]->notch[1] = notch[c];
    }
}

// The gains of the enabled outputs and which they are (bit 0 low, 1 band, 2 high). A NaN gain
// compares unequal to 0 and so counts as enabled.
struct Output_Gains
{
    int mask;
    float low, band, high;
};

Output_Gains output_gains(float lpGain, const float* lpMod, float bpGain, const float* bpMod, float hpGain,
                          const float* hpMod)
{
    const bool useLow = lpGain != 0.0f;
    const bool useBand = bpGain != 0.0f;
    const bool useHigh = hpGain != 0.0f;
    return {(useLow ? 1 : 0) | (useBand ? 2 : 0) | (useHigh ? 4 : 0), useLow ? effective_gain(lpGain, lpMod) : 0.0f,
            useBand ? effective_gain(bpGain, bpMod) : 0.0f, useHigh ? effective_gain(hpGain, hpMod) : 0.0f};
}

// Calls run(low, band, high) with the enabled outputs (mask 1..7) as compile-time flags.
template <typename Run> void with_outputs(int mask, Run&& run)
{
    using T = std::true_type;
    using F = std::false_type;
    switch (mask)
    {
    case 1:
        run(T{}, F{}, F{});
        break;
    case 2:
        run(F{}, T{}, F{});
        break;
    case 3:
        run(T{}, T{}, F{});
        break;
    case 4:
        run(F{}, F{}, T{});
        break;
    case 5:
        run(T{}, F{}, T{});
        break;
    case 6:
        run(F{}, T{}, T{});
        break;
    default:
        run(T{}, T{}, T{});
        break;
    }
}
} // namespace

void FilterInt::filter_pair(FilterInt& left, FilterInt& right, float* bufLeft, float* bufRight, float lpGain,
                            float bpGain, float hpGain, long count)
{
    const Output_Gains g = output_gains(lpGain, nullptr, bpGain, nullptr, hpGain, nullptr);
    if (g.mask == 0 || count <= 0) return;
    with_outputs(g.mask,
                 [&](auto lp, auto bp, auto hp)
                 {
                     run_svf_pair<decltype(lp)::value, decltype(bp)::value, decltype(hp)::value>(
                         left, right, bufLeft, bufRight, count, g.low, g.band, g.high);
                 });
}

void FilterInt::filter(float* buf, float lpGain, const float* lpMod, long, float bpGain, const float* bpMod, long,
                       float hpGain, const float* hpMod, long, long count)
{
    const Output_Gains g = output_gains(lpGain, lpMod, bpGain, bpMod, hpGain, hpMod);
    if (g.mask == 0 || count <= 0) return;
    with_outputs(g.mask,
                 [&](auto lp, auto bp, auto hp) {
                     run_svf<decltype(lp)::value, decltype(bp)::value, decltype(hp)::value>(*this, buf, count, g.low,
                                                                                            g.band, g.high);
                 });
}
