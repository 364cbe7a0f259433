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

const float no_modulation = 0.0f;
} // namespace

float multi_effect_level_step(float hostRate)
{
    if (hostRate == Phaser::reference_rate || !valid_rate(hostRate)) return 0.0001f;
    return static_cast<float>(0.0001 * 44100.0 / hostRate);
}

Phaser::Phaser(float lowHz, float highHz, float hostRate)
{
    low_coefficient = lowHz / (reference_rate * 0.5f);
    high_coefficient = highHz / (reference_rate * 0.5f);
    set_rate(hostRate);
}

void Phaser::set_rate(float hostRate)
{
    rate = valid_rate(hostRate) ? hostRate : reference_rate;
    level_step = multi_effect_level_step(rate);
    feedback_delay = static_cast<float>(static_cast<double>(rate) / reference_rate);
    if (feedback_delay > feedback_slots - 2) feedback_delay = feedback_slots - 2;
    // At 44,100 Hz the all-pass coefficient a = (1 - m) / (1 + m) puts the stage's corner where
    // tan(pi f / 44,100) = m; at the host rate the same corner needs tan(pi f / rate).
    const double k = reference_rate / static_cast<double>(rate);
    for (int i = 0; i <= sweep_segments; ++i)
    {
        const double e = static_cast<double>(i) / sweep_segments;
        const double m = low_coefficient + (high_coefficient - low_coefficient) * e;
        warped[i] = static_cast<float>(std::tan(k * std::atan(m)));
    }
}

void Phaser::Clear_Buffers()
{
    level = 0.0f;
    last_output = 0.0f;
    for (int k = 0; k < stage_count; ++k)
    {
        stage_coefficient[k] = 0.0f;
        stage_state[k] = 0.0f;
    }
    for (float& h : history)
        h = 0.0f;
    feedback = 0.7f;
    wet_gain = 1.0f;
}

void Phaser::filter(float* buf, float position, const float* positionMod, long positionStep, float feedbackValue,
                    const float* feedbackMod, long feedbackStep, float levelValue, const float* levelMod,
                    long levelStep, long count)
{
    if (positionMod == nullptr)
    {
        positionMod = &no_modulation;
        positionStep = 0;
    }
    if (feedbackMod == nullptr)
    {
        feedbackMod = &no_modulation;
        feedbackStep = 0;
    }
    if (levelMod == nullptr)
    {
        levelMod = &no_modulation;
        levelStep = 0;
    }
    const bool reference = rate == reference_rate;
    const int whole = static_cast<int>(feedback_delay);
    const float fraction = feedback_delay - static_cast<float>(whole);

    for (long t = 0; t < count; ++t)
    {
        const float x = buf[t];

        const float e = clamp_value(positionMod[t * positionStep] + position, 0.0f, 1.0f);
        const float fbTarget = clamp_value(feedbackMod[t * feedbackStep] + feedbackValue, 0.0f, 1.0f);
        feedback = fbTarget < 0.9f ? fbTarget : 0.9f;
        level =
            multi_effect_smooth_level(level, clamp_value(levelValue + levelMod[t * levelStep], 0.0f, 1.0f), level_step);

        float m;
        float fed;
        if (reference)
        {
            m = low_coefficient + (high_coefficient - low_coefficient) * e;
            fed = last_output;
        }
        else
        {
            const float s = e * sweep_segments;
            int i = static_cast<int>(s);
            i = i < sweep_segments ? i : sweep_segments - 1;
            m = warped[i] + (warped[i + 1] - warped[i]) * (s - static_cast<float>(i));
            // The output of one 44,100 Hz sample ago, linearly between host samples.
            const int newer = (history_position - whole + 1 + feedback_slots) & (feedback_slots - 1);
            const int older = (newer - 1 + feedback_slots) & (feedback_slots - 1);
            fed = history[newer] + (history[older] - history[newer]) * fraction;
        }
        const float a = (1.0f - m) / (1.0f + m);

        float v = dsp_flush(x + feedback * clamp_value(dsp_flush(fed), -10.0f, 10.0f));
        for (int k = 0; k < stage_count; ++k)
        {
            stage_coefficient[k] = a;
            const float y = stage_state[k] - a * v;
            stage_state[k] = clamp_value(dsp_flush(v + a * y), -10.0f, 10.0f);
            v = y;
        }
        last_output = v;
        history_position = (history_position + 1) & (feedback_slots - 1);
        history[history_position] = v;

        buf[t] = dsp_flush((1.0f - level) * x + dsp_flush(v * wet_gain + x) * level);
    }
}
