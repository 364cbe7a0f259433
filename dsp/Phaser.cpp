#include "dsp/Phaser.h"

#include "dsp/FilterInt.h"

namespace
{
inline float clamp_value(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

const float no_modulation = 0.0f;
} // namespace

Phaser::Phaser(float lowHz, float highHz, float sampleRate) : rate(sampleRate)
{
    low_coefficient = lowHz / (sampleRate * 0.5f);
    high_coefficient = highHz / (sampleRate * 0.5f);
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
    feedback = 0.7f;
    wet_gain = 1.0f;
}

void Phaser::filter(float* buf, float position, const float* positionMod, long positionStep, float feedbackValue,
                    const float* feedbackMod, long feedbackStep, float levelValue, const float* levelMod,
                    long levelStep, float rateFactor, long count)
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

    for (long t = 0; t < count; ++t)
    {
        const float x = buf[t];

        const float e = clamp_value((positionMod[t * positionStep] + position) * rateFactor, 0.0f, 1.0f);
        const float fbTarget = clamp_value(feedbackMod[t * feedbackStep] + feedbackValue, 0.0f, 1.0f);
        feedback = fbTarget < 0.9f ? fbTarget : 0.9f;
        level = multi_effect_smooth_level(level, clamp_value(levelValue + levelMod[t * levelStep], 0.0f, 1.0f));

        const float m = low_coefficient + (high_coefficient - low_coefficient) * e;
        const float a = (1.0f - m) / (1.0f + m);

        float v = dsp_flush(x + feedback * clamp_value(dsp_flush(last_output), -10.0f, 10.0f));
        for (int k = 0; k < stage_count; ++k)
        {
            stage_coefficient[k] = a;
            const float y = stage_state[k] - a * v;
            stage_state[k] = clamp_value(dsp_flush(v + a * y), -10.0f, 10.0f);
            v = y;
        }
        last_output = v;

        buf[t] = dsp_flush((1.0f - level) * x + dsp_flush(v * wet_gain + x) * level);
    }
}
