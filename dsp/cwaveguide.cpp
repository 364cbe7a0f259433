/*
 * Delays a signal by a gliding, fractional number of samples, feeds the echo back with optional
 * clipping, and mixes it with the input in place. Each filter call turns its controls into
 * targets, ramps delay, feedback and level towards them, and reads, then writes, a circular line
 * sample by sample. Afterwards it filters the samples just written, so the tone change builds up
 * with each repeat. The line must be sized by set_rate first, which the constructor does.
 */
#include "dsp/cwaveguide.h"

#include "dsp/knob_step.h"

#include <algorithm>
#include <cmath>

namespace
{
const float zero_gain = 0.0f;

inline float clamp_value(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Takes the last value of a per-sample buffer, because the ramps aim to arrive at the end of the
// block. count must be at least 1.
inline float read_mod(const float* mod, long step, long count)
{
    if (mod == nullptr) return 0.0f;
    return step == 1 ? mod[count - 1] : mod[0];
}

constexpr delay_type_settings preset_types[7] = {
    {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f},      {0.8f, 0.0f, 1.0f, 1.0f, 0.05f, -0.05f},
    {1.0f, 0.0f, 1.0f, 1.0f, -0.1f, 0.1f},     {0.8f, 0.0f, 1.0f, 1.0f, 0.1f, -0.1f},
    {0.2f, 0.96f, 1.0f, 1.0f, 0.05f, -0.05f},  {0.3f, 0.0f, 20.0f, 0.11f, -0.03f, 0.03f},
    {1.0f, 0.0f, 10.0f, 0.25f, -0.05f, 0.05f},
};
} // namespace

cwaveguide::cwaveguide(double sampleRate)
{
    set_rate(sampleRate);
}

void cwaveguide::set_rate(double sampleRate)
{
    rate = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : reference_rate;
    const double ratio = rate / reference_rate;
    max_delay = rate == reference_rate ? reference_max_delay : static_cast<float>(reference_max_delay * ratio);
    // Doubling keeps the length a power of two, as the mask needs; the 4 spare slots leave room
    // for the interpolation taps around the longest delay.
    int64_t length = line_size;
    while (static_cast<double>(length) < static_cast<double>(max_delay) + 4.0)
        length *= 2;
    // Reassigning zeroes the line and may allocate, so it happens only when the length changes;
    // otherwise the stored echoes survive.
    if (static_cast<int64_t>(line.size()) != length) line.assign(static_cast<size_t>(length), 0.0f);
    line_mask = static_cast<int32_t>(length - 1);
    write_position &= line_mask;
    tone.Set(0.4f, 0.0f, static_cast<float>(rate), 2, false);
    set_limits();
}

void cwaveguide::set_limits()
{
    if (rate > 1000.0)
    {
        // At 44,100 Hz this is 0.0001 per sample; a full 0 to 1 change of feedback or level takes
        // about 0.23 s at any rate in this branch.
        max_step = static_cast<float>(4.41 / rate);
        glide_limit = static_cast<float>(0.441 / rate);
    }
    else
    {
        max_step = 0.0001f;
        glide_limit = 0.00001f;
    }
}

void cwaveguide::Clear_Buffers()
{
    std::fill(line.begin(), line.end(), 0.0f);
    tone.clear_state();
    set_limits();
}

void cwaveguide::filter(float* buf, float time, const float* timeMod, long timeStep, float feedbackValue,
                        const float* feedbackMod, long feedbackStep, float levelValue, const float* levelMod,
                        long levelStep, float preDistortion, float postGain, float filterFrequency, float filterType,
                        float smoothSpeed, double period, bool* restart, long count)
{
    if (count < 1) return;

    const bool toneOn = filterFrequency < 1.0f;
    if (toneOn)
    {
        // Type 0 is pure low-pass, 0.25 half low-pass and half band-pass, 0.5 pure band-pass, 1
        // pure high-pass.
        if (filterType < 0.5f)
        {
            tone_high_gain = 0.0;
            tone_low_gain = (0.5f - filterType) * 2.0f;
            tone_band_gain = 1.0 - tone_low_gain;
        }
        else
        {
            tone_low_gain = 0.0;
            tone_high_gain = (filterType - 0.5f) * 2.0f;
            tone_band_gain = 1.0 - tone_high_gain;
        }
    }

    // Per-call targets.
    const float t = std::min(1.0f, time + read_mod(timeMod, timeStep, count));
    // period is in samples; at 22,050 a time of 0 or below still gives 2.2 samples, not 0.
    target_delay = static_cast<float>(period * std::max(t, 0.0001f));
    // A delay that is not a number or negative (bad tempo or time) would read outside the line:
    // keep the delay in use instead. An infinite one is held at the longest delay.
    if (!(target_delay >= 0.0f)) target_delay = delay >= 0.0f ? delay : 0.0f;
    target_delay = std::min(target_delay, max_delay);
    target_feedback = clamp_value(feedbackValue + read_mod(feedbackMod, feedbackStep, count), 0.0f, 1.0f);
    target_level = clamp_value(levelValue + read_mod(levelMod, levelStep, count), 0.0f, 1.0f);

    if (restart != nullptr && *restart)
    {
        *restart = false;
        delay = target_delay;
        feedback = target_feedback;
        level = target_level;
    }
    if (delay < 3.0f)
    {
        delay = target_delay;
        feedback = target_feedback;
        level = target_level;
    }

    const float n = static_cast<float>(count);
    delay_step = (target_delay - delay) / n;
    // A change of 0.5 over 100 samples would need 0.005 per sample; the clamp holds it to max_step
    // and later calls continue the ramp.
    feedback_step = clamp_value((target_feedback - feedback) / n, -max_step, max_step);
    level_step = clamp_value((target_level - level) / n, -max_step, max_step);

    // The glide may speed up with the ratio of the two delays, so long changes still finish.
    glide_limit = smoothSpeed * (delay_step > 0.0f ? target_delay / delay : delay / target_delay);
    // From 1,000 to 4,000 samples with smoothSpeed 0.1, the ratio 4 allows 0.4 per sample at
    // first: the read point then moves at 0.6 of normal speed, and the echo sounds lower while the
    // delay grows.
    delay_step = clamp_value(delay_step, -glide_limit, glide_limit);

    if (delay_step / n + target_delay >= max_delay)
    {
        delay = max_delay;
        delay_step = 0.0f;
    }

    // At a product of 1 or less neither gain is applied. With 20 and 0.11, an echo of 0.1 is
    // driven to 2, clipped to 1 and scaled to 0.11.
    const bool saturate = preDistortion * postGain > 1.0f;
    float* l = line.data();
    const int32_t mask = line_mask;
    const double line_length = static_cast<double>(mask) + 1.0;
    int32_t wp = write_position & mask;

    for (long s = 0; s < count; ++s)
    {
        const float x = buf[s];

        // delay stays within 0 .. max_delay, so one wrap makes r non-negative; the taps wrap
        // with the mask (a true modulo for the power-of-two line).
        double r = static_cast<double>(wp) - static_cast<double>(delay);
        if (r < 0.0) r += line_length;
        const double ri = std::floor(r);
        const int32_t i = static_cast<int32_t>(ri);
        const float f = static_cast<float>(r - ri);
        const float A = l[(i - 1) & mask];
        const float B = l[i & mask];
        const float C = l[(i + 1) & mask];
        const float D = l[(i + 2) & mask];
        const float c1 = 0.5f * (C - A);
        const float c2 = A - 2.5f * B + 2.0f * C - 0.5f * D;
        const float c3 = 1.5f * (B - C) + 0.5f * (D - A);
        // Cubic that equals B at f = 0 and C at f = 1. Write position 100 with delay 10.25 gives i
        // = 89 and f = 0.75.
        const float y = ((c3 * f + c2) * f + c1) * f + B;

        // The saturation shapes only what is fed back; the echo that is heard is y.
        float z = y;
        if (saturate) z = dsp_flush(clamp_value(dsp_flush(y * preDistortion), -1.0f, 1.0f) * postGain);

        l[wp] = dsp_flush(z * feedback + x);
        wp = (wp + 1) & mask;

        buf[s] = dsp_flush((1.0f - level) * x + y * level);

        delay += delay_step;
        feedback += feedback_step;
        level += level_step;
    }
    write_position = wp;

    if (toneOn)
    {
        // Each repeat passes the echo filter once more: filter what was just written, in place.
        tone.Set(filterFrequency, 0.0f, static_cast<float>(rate), 2, false);
        const float gl = static_cast<float>(tone_low_gain);
        const float gb = static_cast<float>(tone_band_gain);
        const float gh = static_cast<float>(tone_high_gain);
        // Capped at the line length, so a block longer than the line filters no slot twice.
        const long total = std::min<long>(count, static_cast<long>(mask) + 1);
        int32_t pos = (wp - static_cast<int32_t>(total)) & mask;
        float scratch[128];
        for (long done = 0; done < total;)
        {
            const long n128 = std::min<long>(128, total - done);
            for (long k = 0; k < n128; ++k)
                scratch[k] = l[(pos + k) & mask];
            tone.filter(scratch, gl, &zero_gain, 0, gb, &zero_gain, 0, gh, &zero_gain, 0, n128);
            for (long k = 0; k < n128; ++k)
                l[(pos + k) & mask] = scratch[k];
            pos = (pos + static_cast<int32_t>(n128)) & mask;
            done += n128;
        }
    }
}

int delay_type_index(float knob)
{
    return knob_step(knob, 7);
}

delay_type_settings delay_type_settings_for(int type, const delay_user_options& user)
{
    const int k = std::clamp(type, 0, 7);
    if (k < 7) return preset_types[k];

    delay_type_settings s;
    // 100 gives exactly 1.0, the value at which filter skips the echo tone.
    s.filterFrequency = static_cast<float>(std::clamp(user.filter_frequency, 1, 100)) / 100.0f;
    s.filterType = static_cast<float>(std::clamp(user.filter_type, 0, 100)) / 100.0f;
    s.preDistortion = static_cast<float>(std::clamp(user.pre_distortion, 0, 100));
    // The added 1 avoids dividing by 0: attenuation 0 gives 1, 9 gives 0.1.
    s.postGain = 1.0f / static_cast<float>(std::clamp(user.post_gain_attenuation, 0, 100) + 1);
    s.leftShift = static_cast<float>(std::clamp(user.left_shift, 0, 100)) / 1000.0f;
    s.rightShift = static_cast<float>(std::clamp(user.right_shift, 0, 100)) / 1000.0f;
    return s;
}

float delay_smooth_speed(int option)
{
    // Gives 0.1 to 1.1; the offset matters because a speed of 0 would stop the delay from gliding
    // at all.
    return static_cast<float>(std::clamp(option, 0, 100)) / 100.0f + 0.1f;
}
