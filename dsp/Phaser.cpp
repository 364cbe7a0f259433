/*
 * Runs the signal through six first-order all-pass stages in series, feeds the last output back to
 * the input, and adds the shifted signal to the dry one, which carves the notches. The rate set
 * beforehand picks one of two loops: at exactly 44,100 Hz each stage keeps its unit delay in
 * stage_state, at other rates the delays live in rings with an optional fractional all-pass. Both
 * loops take feedback, level and sweep from next_controls, and their state carries over between
 * blocks.
 */
#include "dsp/Phaser.h"

#include "dsp/FilterInt.h"

#include <cmath>

namespace
{
inline float clamp_value(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool valid_rate(float r)
{
    return r > 0.0f && std::isfinite(r);
}
} // namespace

float multi_effect_level_step(float hostRate)
{
    if (hostRate == Phaser::reference_rate || !valid_rate(hostRate)) return 0.0001f;
    // A full 0 to 1 change takes about 0.23 s whatever the rate: 88,200 Hz gives 0.00005 per
    // sample over 20,000 samples.
    return static_cast<float>(0.0001 * 44100.0 / hostRate);
}

Phaser::Phaser(float lowHz, float highHz, float hostRate)
{
    // Relative to 22,050 Hz, not to the host's Nyquist, because the host-rate loop imitates the
    // 44,100 Hz filter; 350 Hz gives about 0.0159.
    low_coefficient = lowHz / (reference_rate * 0.5f);
    high_coefficient = highHz / (reference_rate * 0.5f);
    set_rate(hostRate);
}

void Phaser::set_rate(float hostRate)
{
    rate = valid_rate(hostRate) ? hostRate : reference_rate;
    level_step = multi_effect_level_step(rate);
    // One 44,100 Hz sample in host samples, split into a whole part and an all-pass part of
    // 0.5 .. 1.5 samples, where the all-pass's delay is flattest. The whole part is at least 1
    // (the all-pass passes its input at once, and a stage's state is only written after it is
    // read), so below 1.5 host samples the all-pass takes the rest, less flat at high
    // frequencies (at 48 kHz the notches stay within about 1 % of their 44,100 Hz frequencies).
    // Below 44,100 Hz the delay is one host sample.
    double samples = static_cast<double>(rate) / reference_rate;
    samples = samples < 1.0 ? 1.0 : (samples > delay_slots ? delay_slots : samples);
    // At 96 kHz samples is 2.177, so the ring takes 1 and the all-pass 1.177, with thiran about
    // -0.081. At 88.2 kHz the all-pass takes exactly 1 and thiran is 0, a plain one-sample delay.
    delay_whole = samples < 1.5 ? 1 : static_cast<int>(samples - 0.5);
    const double fraction = samples - delay_whole;
    fractional_delay = fraction > 1e-6;
    thiran = fractional_delay ? static_cast<float>((1.0 - fraction) / (1.0 + fraction)) : 0.0f;
}

// ring_position may stay where it is, since a zeroed ring reads the same from any slot. Level
// restarts at 0, so the effect fades in again from the dry signal.
void Phaser::Clear_Buffers()
{
    level = 0.0f;
    last_output = 0.0f;
    for (int k = 0; k < stage_count; ++k)
    {
        stage_coefficient[k] = 0.0f;
        stage_state[k] = 0.0f;
    }
    for (int k = 0; k < delay_lines; ++k)
    {
        for (float& v : delay_ring[k])
            v = 0.0f;
        thiran_input[k] = thiran_output[k] = 0.0f;
    }
    feedback = 0.7f;
    wet_gain = 1.0f;
}

// Advances the smoothed level, so it must run exactly once per sample.
inline float Phaser::next_controls(long t, float position, const float* positionMod, long positionStep,
                                   float feedbackValue, const float* feedbackMod, long feedbackStep, float levelValue,
                                   const float* levelMod, long levelStep)
{
    const float e = clamp_value(positionMod[t * positionStep] + position, 0.0f, 1.0f);
    const float fbTarget = clamp_value(feedbackMod[t * feedbackStep] + feedbackValue, 0.0f, 1.0f);
    // The all-pass stages have unity gain, so this cap holds the loop gain below 1.
    feedback = fbTarget < 0.9f ? fbTarget : 0.9f;
    level = multi_effect_smooth_level(level, clamp_value(levelValue + levelMod[t * levelStep], 0.0f, 1.0f), level_step);
    const float m = low_coefficient + (high_coefficient - low_coefficient) * e;
    // Position 0 with a 350 Hz start gives m = 0.0159 and a = 0.969; a larger m lowers a and moves
    // the notches up.
    return (1.0f - m) / (1.0f + m);
}

void Phaser::filter(float* buf, float position, const float* positionMod, long positionStep, float feedbackValue,
                    const float* feedbackMod, long feedbackStep, float levelValue, const float* levelMod,
                    long levelStep, long count)
{
    multi_effect_default_modulation(positionMod, positionStep);
    multi_effect_default_modulation(feedbackMod, feedbackStep);
    multi_effect_default_modulation(levelMod, levelStep);
    if (rate != reference_rate)
    {
        filter_at_host_rate(buf, position, positionMod, positionStep, feedbackValue, feedbackMod, feedbackStep,
                            levelValue, levelMod, levelStep, count);
        return;
    }

    for (long t = 0; t < count; ++t)
    {
        const float x = buf[t];
        const float a = next_controls(t, position, positionMod, positionStep, feedbackValue, feedbackMod, feedbackStep,
                                      levelValue, levelMod, levelStep);

        float v = dsp_flush(x + feedback * clamp_value(dsp_flush(last_output), -10.0f, 10.0f));
        for (int k = 0; k < stage_count; ++k)
        {
            stage_coefficient[k] = a;
            // y needs the state left by the previous sample, so it is computed before the state is
            // overwritten; the two lines together give (z^-1 - a) / (1 - a z^-1).
            const float y = stage_state[k] - a * v;
            stage_state[k] = clamp_value(dsp_flush(v + a * y), -10.0f, 10.0f);
            v = y;
        }
        last_output = v;

        buf[t] = dsp_flush((1.0f - level) * x + dsp_flush(v * wet_gain + x) * level);
    }
}

void Phaser::filter_at_host_rate(float* buf, float position, const float* positionMod, long positionStep,
                                 float feedbackValue, const float* feedbackMod, long feedbackStep, float levelValue,
                                 const float* levelMod, long levelStep, long count)
{
    constexpr int mask = delay_slots - 1;
    const float c = thiran;
    for (long t = 0; t < count; ++t)
    {
        const float x = buf[t];
        const float a = next_controls(t, position, positionMod, positionStep, feedbackValue, feedbackMod, feedbackStep,
                                      levelValue, levelMod, levelStep);

        // Each line's value of one 44,100 Hz sample ago: `delay_whole` samples through the ring,
        // then the all-pass. Every line is read before it is written.
        const int read = (ring_position - delay_whole + 1) & mask;
        // ring_position still holds the previous sample's value, so a whole delay of 1 reads that
        // very slot. The mask also wraps negative indices: position 0 with delay 3 reads slot 6.
        const int write = (ring_position + 1) & mask;
        // Each call advances line k's all-pass memory, so a line may be read only once per sample.
        auto delayed = [&](int k)
        {
            const float u = delay_ring[k][read];
            if (!fractional_delay) return u;
            const float y = dsp_flush(c * u + thiran_input[k] - c * thiran_output[k]);
            thiran_input[k] = u;
            thiran_output[k] = y;
            return y;
        };

        float v = dsp_flush(x + feedback * clamp_value(delayed(stage_count), -10.0f, 10.0f));
        for (int k = 0; k < stage_count; ++k)
        {
            stage_coefficient[k] = a;
            const float y = delayed(k) - a * v;
            stage_state[k] = clamp_value(dsp_flush(v + a * y), -10.0f, 10.0f);
            delay_ring[k][write] = stage_state[k];
            v = y;
        }
        last_output = v;
        delay_ring[stage_count][write] = v;
        ring_position = write;

        buf[t] = dsp_flush((1.0f - level) * x + dsp_flush(v * wet_gain + x) * level);
    }
}
