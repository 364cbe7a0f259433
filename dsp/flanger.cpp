/*
 * Delays the input by a modulated, fractional number of samples in a power-of-two ring, feeds part
 * of the result back and crossfades it with the dry signal. set_rate fixes the ring length, the
 * delay bound and the per-sample constants, so it has to follow a host rate change before filter
 * runs again. Ring, write position, feedback sample and level carry over between calls, which
 * keeps block borders seamless. The selection functions at the end keep no state; their depth
 * already contains the rate ratio that filter expects.
 */
#include "dsp/flanger.h"

#include "dsp/FilterInt.h"
#include "dsp/Phaser.h"
#include "dsp/knob_step.h"

#include <algorithm>
#include <cmath>

namespace
{
inline float clamp_value(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Stereo offsets of the seven preset types of each group (the eighth is the user type).
constexpr float phaser_offsets[7] = {0.0f, 0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f};
constexpr float flanger_offsets[7] = {0.02f, 0.05f, -0.07f, 0.09f, -0.13f, 0.16f, -0.2f};
constexpr float chorus_offsets[7] = {0.0f, 0.05f, -0.1f, 0.13f, -0.19f, 0.21f, -0.25f};

float separation(int option)
{
    return static_cast<float>(std::clamp(option, -100, 100)) / 100.0f;
}
} // namespace

flanger::flanger(float hostRate)
{
    set_rate(hostRate);
}

void flanger::set_rate(float hostRate)
{
    rate = hostRate > 0.0f && std::isfinite(hostRate) ? hostRate : reference_rate;
    const double ratio = static_cast<double>(rate) / reference_rate;
    one_sample = rate == reference_rate ? 1.0f : static_cast<float>(ratio);
    level_step = multi_effect_level_step(rate);
    // The chorus's longest delay, 0.8 x ratio x 4,096 + ratio, plus the cubic read's taps.
    const double longest = 0.8 * ratio * 4096.0 + ratio + 4.0;
    long length = ring_size;
    // Doubling keeps the length a power of two, which the index masks depend on. At 384 kHz
    // longest is about 28,545, so 16,384 grows to 32,768.
    while (static_cast<double>(length) < longest)
        length *= 2;
    // An unchanged length keeps the ring's contents; a new one starts silent.
    if (static_cast<long>(ring.size()) != length) ring.assign(static_cast<size_t>(length), 0.0f);
    ring_mask = length - 1;
    max_delay = static_cast<float>(length - 4);
    // Brings an index from a longer ring back inside a shorter one.
    write_position &= ring_mask;
}

void flanger::Clear_Buffers()
{
    std::fill(ring.begin(), ring.end(), 0.0f);
    write_position = 0;
    feedback_sample = 0.0f;
    level = 0.0f;
}

void flanger::filter(float* buf, float position, const float* positionMod, long positionStep, float feedback,
                     const float* feedbackMod, long feedbackStep, float levelValue, const float* levelMod,
                     long levelStep, float depth, float polarity, long count)
{
    // The loop reads through all three pointers on every sample, so null pointers have to be
    // replaced before it.
    multi_effect_default_modulation(positionMod, positionStep);
    multi_effect_default_modulation(feedbackMod, feedbackStep);
    multi_effect_default_modulation(levelMod, levelStep);

    float* line = ring.data();
    const long mask = ring_mask;
    long wp = static_cast<long>(write_position & mask);

    for (long t = 0; t < count; ++t)
    {
        const float x = buf[t];
        level =
            multi_effect_smooth_level(level, clamp_value(levelValue + levelMod[t * levelStep], 0.0f, 1.0f), level_step);

        // Written before the read; feedback_sample still holds the previous sample's result. The
        // polarity covers the feedback too, so at -1 each pass round the loop flips the sign
        // again.
        line[wp] = dsp_flush((feedback_sample + x) * polarity);

        float p = position + positionMod[t * positionStep];
        p = p > 0.05f ? p : 0.05f; // a NaN position reads as 0.05
        p = p < 1.0f ? p : 1.0f;
        // Flanger depth 0.1 at position 0.5 and 44,100 Hz gives 0.1 x 4,096 x 0.5 + 1 = 205.8
        // samples.
        float d = depth * depth_samples * p + one_sample;
        // Bounded inside the ring at every host rate; a NaN depth reads as the shortest delay.
        d = d >= 1.0f ? d : 1.0f;
        d = d <= max_delay ? d : max_delay;

        float r = static_cast<float>(wp) - d;
        // A tiny negative r can round up to the full ring length here; the masks below then turn
        // that index into 0.
        if (r < 0.0f) r += static_cast<float>(mask + 1);
        const float fi = std::floor(r);
        const long i = static_cast<long>(fi);
        const float f = r - fi;
        const float A = line[(i - 1) & mask];
        const float B = line[i & mask];
        const float C = line[(i + 1) & mask];
        const float D = line[(i + 2) & mask];
        // Cubic through four neighbours: f = 0 gives B and f = 1 gives C, so the output stays
        // continuous as the delay glides across samples.
        const float c1 = (C - A) * 0.5f;
        const float c2 = 2.0f * C - 2.5f * B + A - 0.5f * D;
        const float c3 = 1.5f * (B - C) + 0.5f * (D - A);
        const float y = ((c3 * f + c2) * f + c1) * f + B;

        float g = feedback + feedbackMod[t * feedbackStep];
        // A NaN gain becomes 0 here, before it could enter the ring and keep circulating.
        g = g > 0.0f ? g : 0.0f;
        g = g < 0.95f ? g : 0.95f;
        feedback_sample = dsp_flush(g * y);

        buf[t] = dsp_flush((1.0f - level) * x + y * level);
        wp = (wp + 1) & mask;
    }
    write_position = wp;
}

int multi_effect_type_index(float knob)
{
    return knob_step(knob, 23);
}

multi_effect_settings multi_effect_settings_for(int type, double hostRate, const multi_effect_user_options& user)
{
    const int k = std::clamp(type, 0, 23);
    // Position inside the group of eight: type 13 is flanger slot 5, offset 0.16.
    const int slot = k % 8;
    const float rateRatio = static_cast<float>(hostRate / 44100.0);

    multi_effect_settings s;
    if (k < 8)
    {
        s.kind = multi_effect_kind::phaser;
        s.stereo_offset = slot < 7 ? phaser_offsets[slot] : separation(user.phaser_separation);
    }
    else if (k < 16)
    {
        s.kind = multi_effect_kind::flanger;
        s.stereo_offset = slot < 7 ? flanger_offsets[slot] : separation(user.flanger_separation);
        // Scaled so the delay lasts equally long at every rate: 0.1 at 44,100 Hz, 0.2 at 88,200
        // Hz.
        s.depth = 0.1f * rateRatio;
        s.polarity = 1.0f;
    }
    else
    {
        s.kind = multi_effect_kind::chorus;
        s.stereo_offset = slot < 7 ? chorus_offsets[slot] : separation(user.chorus_separation);
        s.depth = 0.8f * rateRatio;
        if (slot < 5)
            s.polarity = 1.0f;
        else if (slot < 7)
            s.polarity = -1.0f; // types 21 and 22
        else
            s.polarity = user.chorus_invert ? -1.0f : 1.0f;
    }
    return s;
}
