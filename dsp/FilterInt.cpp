#include "dsp/FilterInt.h"

#include <cmath>

FilterInt::FilterInt() = default;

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

    cutoff_hz_raw = svf_cutoff_hz_raw(cutoff, sampleRate);
    cutoff_hz = svf_clamp_cutoff_hz(cutoff_hz_raw);
    f = svf_frequency_coefficient(cutoff_hz, sampleRate);

    // 2 / f - f / 2 keeps the loop stable at high cutoffs; 2 (1 - q^0.25) sets the resonance.
    float d = 2.0f / f - f * 0.5f;
    d = svf_min(d, 2.0f);
    d = svf_min(d, 2.0f * (1.0f - std::sqrt(std::sqrt(resonance))));
    damping = d;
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
// The explicit cubic damping overshoots once |band| passes sqrt(2 / drive) (about 6.3) and the
// loop then runs away to infinity; loud broadband input at a cutoff near 1 with no resonance
// gets there at 44.1 and 48 kHz. Stable operation keeps |band| near 3.1 at most, so a bound of
// 4 changes nothing that would otherwise have stayed finite.
constexpr float band_limit = 4.0f;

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

    for (long i = 0; i < count; ++i)
    {
        float x = dsp_flush(buf[i]);
        x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
        notch = x - q * band;
        const float lowNew = band * f + low;
        high = notch - lowNew;
        const float bandNew = high * f + band - drive * band * band * band;
        low = dsp_flush(lowNew);
        band = dsp_flush(bandNew);
        band = band < -band_limit ? -band_limit : (band > band_limit ? band_limit : band);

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
            const float bandNew = high[c] * f[c] + band[c] - drive[c] * band[c] * band[c] * band[c];
            low[c] = dsp_flush(lowNew);
            band[c] = dsp_flush(bandNew);
            band[c] = band[c] < -band_limit ? -band_limit : (band[c] > band_limit ? band_limit : band[c]);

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
} // namespace

void FilterInt::filter_pair(FilterInt& left, FilterInt& right, float* bufLeft, float* bufRight, float lpGain,
                            float bpGain, float hpGain, long count)
{
    const bool useLow = lpGain != 0.0f;
    const bool useBand = bpGain != 0.0f;
    const bool useHigh = hpGain != 0.0f;
    if (!(useLow || useBand || useHigh) || count <= 0) return;

    const float gl = useLow ? effective_gain(lpGain, nullptr) : 0.0f;
    const float gb = useBand ? effective_gain(bpGain, nullptr) : 0.0f;
    const float gh = useHigh ? effective_gain(hpGain, nullptr) : 0.0f;

    const int mask = (useLow ? 1 : 0) | (useBand ? 2 : 0) | (useHigh ? 4 : 0);
    switch (mask)
    {
    case 1:
        run_svf_pair<true, false, false>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    case 2:
        run_svf_pair<false, true, false>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    case 3:
        run_svf_pair<true, true, false>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    case 4:
        run_svf_pair<false, false, true>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    case 5:
        run_svf_pair<true, false, true>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    case 6:
        run_svf_pair<false, true, true>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    default:
        run_svf_pair<true, true, true>(left, right, bufLeft, bufRight, count, gl, gb, gh);
        break;
    }
}

void FilterInt::filter(float* buf, float lpGain, const float* lpMod, long, float bpGain, const float* bpMod, long,
                       float hpGain, const float* hpMod, long, long count)
{
    // A NaN gain compares unequal to 0 and so counts as enabled.
    const bool useLow = lpGain != 0.0f;
    const bool useBand = bpGain != 0.0f;
    const bool useHigh = hpGain != 0.0f;
    if (!(useLow || useBand || useHigh) || count <= 0) return;

    const float gl = useLow ? effective_gain(lpGain, lpMod) : 0.0f;
    const float gb = useBand ? effective_gain(bpGain, bpMod) : 0.0f;
    const float gh = useHigh ? effective_gain(hpGain, hpMod) : 0.0f;

    const int mask = (useLow ? 1 : 0) | (useBand ? 2 : 0) | (useHigh ? 4 : 0);
    switch (mask)
    {
    case 1:
        run_svf<true, false, false>(*this, buf, count, gl, gb, gh);
        break;
    case 2:
        run_svf<false, true, false>(*this, buf, count, gl, gb, gh);
        break;
    case 3:
        run_svf<true, true, false>(*this, buf, count, gl, gb, gh);
        break;
    case 4:
        run_svf<false, false, true>(*this, buf, count, gl, gb, gh);
        break;
    case 5:
        run_svf<true, false, true>(*this, buf, count, gl, gb, gh);
        break;
    case 6:
        run_svf<false, true, true>(*this, buf, count, gl, gb, gh);
        break;
    default:
        run_svf<true, true, true>(*this, buf, count, gl, gb, gh);
        break;
    }
}
