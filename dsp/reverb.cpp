#include "dsp/reverb.h"

#include "dsp/FilterInt.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int64_t buffer_mask = reverb::buffer_size - 1;
const float no_modulation = 0.0f;

constexpr double tap_milliseconds_x100[reverb::tap_count] = {0.0253, 0.029, 0.0322, 0.038, 0.043, 0.05, 0.053, 0.07};
constexpr int diffuser_factor[reverb::diffuser_count] = {19, 80, 130, 225};

double bounded_size(double size)
{
    if (std::isnan(size)) return reverb::default_size;
    return std::clamp(size, 0.0, reverb::max_size);
}
} // namespace

reverb::reverb(double sampleRate, double colourValue, double initialSize) : ring(static_cast<size_t>(buffer_size), 0.0)
{
    size = bounded_size(initialSize);
    // `colour` records what the filter is set for, so that a first call asking for colour 0
    // still applies it.
    colour = static_cast<float>(colourValue);
    set_rate(sampleRate);
}

int64_t reverb::diffuser_delay(int k, double forSize) const
{
    if (rate == reference_rate) return static_cast<int64_t>(diffuser_factor[k] * 3 * (forSize + 5.0));
    // The tail's decay follows the loop lengths (D + gap samples) in seconds, but also which
    // echoes of the four diffusers land on the same sample: at 44,100 Hz the lengths are (nearly)
    // whole multiples of one unit, 3 x (size + 5), and so are their sums. Scaling that unit and
    // multiplying it out keeps the lengths commensurate; rounding each length on its own would
    // scatter the coinciding echoes and lengthen or shorten the decay by several percent.
    const auto unit = std::llround(3.0 * (forSize + 5.0) * rate / reference_rate);
    return std::max<int64_t>(diffuser_factor[k] * static_cast<int64_t>(unit), 1);
}

void reverb::set_rate(double sampleRate)
{
    rate = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : reference_rate;
    const double ratio = rate / reference_rate;
    gap = std::max<int64_t>(1, std::llround(ratio));

    for (int k = 0; k < tap_count; ++k)
    {
        const auto reference = static_cast<int64_t>(std::ceil(reference_rate * tap_milliseconds_x100[k] * 0.01));
        tap[k] = rate == reference_rate
                     ? reference
                     : std::clamp<int64_t>(std::llround(static_cast<double>(reference) * ratio), 1, buffer_size - 1);
    }

    for (int k = 0; k < diffuser_count; ++k)
    {
        diffuser_section& d = diffuser[k];
        int64_t length = 1;
        while (length < diffuser_delay(k, max_size) + gap + 1)
            length *= 2;
        if (static_cast<int64_t>(d.buffer.size()) != length)
        {
            d.buffer.assign(static_cast<size_t>(length), 0.0);
            d.position = 0;
            d.last_output = 0.0;
        }
        d.mask = length - 1;
        d.position &= d.mask;
    }
    set_size(size, true);

    fade_step = static_cast<float>(1.0 / (size_fade_samples * ratio));
    drive = rate == reference_rate ? 0.05f : static_cast<float>(0.05 / ratio);
    set_color(colour);
}

void reverb::set_size(double newSize, bool immediate)
{
    size = bounded_size(newSize);
    for (int k = 0; k < diffuser_count; ++k)
    {
        diffuser_section& d = diffuser[k];
        d.target_delay = diffuser_delay(k, size);
        if (immediate)
        {
            d.delay = d.next_delay = d.target_delay;
            d.fade = 0.0f;
        }
    }
}

void reverb::set_color(float x)
{
    if (x < 0.5f)
    {
        colour_high_gain = 0.0f;
        colour_dry_gain = 2.0f * x;
        colour_low_gain = 1.0f - 2.0f * x;
    }
    else if (x == 0.5f)
    {
        colour_high_gain = 0.0f;
        colour_dry_gain = 1.0f;
        colour_low_gain = 0.0f;
    }
    else if (x > 0.5f)
    {
        colour_low_gain = 0.0f;
        colour_dry_gain = 1.0f - 2.0f * (x - 0.5f);
        colour_high_gain = 1.0f - colour_dry_gain;
    }

    // The FilterInt coefficients for cutoff 0.8 x + 0.19 and resonance 0.2
    // (2 x (1 - 0.2^0.25) = 0.66251934); the corner in hertz is the one at 44,100 Hz.
    filter_rate = static_cast<float>(rate);
    type = 2;
    const float c = 0.8f * x + 0.19f;
    cutoff_hz_raw = svf_cutoff_hz_raw(c, static_cast<float>(reference_rate));
    cutoff_hz = svf_clamp_cutoff_hz(cutoff_hz_raw);
    f = svf_frequency_coefficient(cutoff_hz, filter_rate);
    float d = 2.0f / f - f * 0.5f;
    d = svf_min(d, 2.0f);
    d = svf_min(d, 0.66251934f);
    damping = d;
}

void reverb::Clear_Buffers()
{
    for (auto& d : diffuser)
    {
        std::fill(d.buffer.begin(), d.buffer.end(), 0.0);
        d.position = 0;
        d.last_output = 0.0;
        d.delay = d.next_delay = d.target_delay;
        d.fade = 0.0f;
    }
    std::fill(ring.begin(), ring.end(), 0.0);
    accumulator = 0.0;
    // The colour filter's outputs reach the diffusers at every colour but 0.5: what it still
    // holds would come back as a tail after the clear.
    low = band = high = notch = 0.0f;
}

void reverb::filter(float* buf, float level, const float* levelMod, long levelStep, float color, float colorOffset,
                    long count)
{
    const float c = color + colorOffset;
    if (c != colour)
    {
        set_color(c);
        colour = c;
    }

    if (levelMod == nullptr)
    {
        levelMod = &no_modulation;
        levelStep = 0;
    }

    // A new size starts a crossfade in every diffuser that is not already fading; one that is
    // picks the newest size up when its fade ends.
    for (auto& d : diffuser)
        if (d.next_delay == d.delay && d.target_delay != d.delay)
        {
            d.next_delay = d.target_delay;
            d.fade = 0.0f;
        }

    double* r = ring.data();
    int64_t rp = ring_position & buffer_mask;

    for (long t = 0; t < count; ++t)
    {
        const float x = buf[t];

        // Colour filter; its outputs are weighted by the colour gains (both 0 at colour 0.5).
        float xc = dsp_flush(x);
        xc = xc < -1.0f ? -1.0f : (xc > 1.0f ? 1.0f : xc);
        const float v = xc - damping * band;
        const float lowNew = band * f + low;
        high = v - lowNew;
        notch = v;
        low = dsp_flush(lowNew);
        band = dsp_flush(f * high + band - drive * band * band * band);
        const float coloured = x * colour_dry_gain + high * colour_high_gain + low * colour_low_gain;

        // Four all-pass diffusers in series; the feedback read is D + gap samples old, the
        // feed-forward read D samples old.
        double s = coloured;
        for (auto& d : diffuser)
        {
            double* w = d.buffer.data();
            const int64_t p = d.position;
            const int64_t m = d.mask;
            double back = w[(p - d.delay - gap) & m];
            double forward = w[(p - d.delay) & m];
            if (d.next_delay != d.delay)
            {
                const double a = d.fade;
                back += a * (w[(p - d.next_delay - gap) & m] - back);
                forward += a * (w[(p - d.next_delay) & m] - forward);
                d.fade += fade_step;
                if (d.fade >= 1.0f)
                {
                    d.delay = d.next_delay;
                    d.fade = 0.0f;
                    if (d.target_delay != d.delay) d.next_delay = d.target_delay;
                }
            }
            const double u = dsp_flush(d.gain * back + s);
            w[p] = u;
            s = dsp_flush(forward - d.gain * u);
            d.last_output = s;
            d.position = (p + 1) & m;
        }
        accumulator = s;

        r[rp] = s;
        double sum = 0.0;
        for (int k = 0; k < tap_count; ++k)
            sum += r[(rp - tap[k]) & buffer_mask];
        const double wet = 0.075 * sum;

        float L = level + levelMod[t * levelStep];
        L = L > 0.0f ? L : 0.0f;
        const float dry = 1.0f - L;
        buf[t] = (dry > 0.0f ? dry : 0.0f) * x + static_cast<float>(wet) * 4.0f * L;

        rp = (rp + 1) & buffer_mask;
    }
    ring_position = rp;
}
