#include "engine/block/block_state.h"
#include "engine/voices/voice_engine.h"

#include <cmath>

namespace
{
// Narrowest phase window: 1/204 of the cycle.
constexpr float kMinimumWindow = 0.0049019609f;

inline float power16(float x)
{
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float x8 = x4 * x4;
    return x8 * x8;
}
} // namespace

void Voice_Engine::Init_Frame_Effect_Tables()
{
    for (int s = 0; s < kEffectSlotCount; ++s)
    {
        window_low[s] = 0.0f;
        window_high[s] = 1.0f;
        previous_phase[s] = 0.0f;
        effect_display[s] = 0.0f;
    }
    // Fold widths: above a quarter cycle the width itself; below, the largest 1/n (n even) that
    // does not exceed it, so that the window divides the cycle exactly.
    for (int i = 0; i < 10; ++i)
        window_table_fold[i] = 1.0f / 102.0f;
    for (int i = 10; i < kFrameSize; ++i)
    {
        const float x = static_cast<float>(i) / 1024.0f;
        if (x > 0.25f)
        {
            window_table_fold[i] = x;
            continue;
        }
        int n = 2;
        while (x < 1.0f / static_cast<float>(n + 2))
            n += 2;
        window_table_fold[i] = 1.0f / static_cast<float>(n);
    }
    for (int i = 0; i < 5; ++i)
        window_table_linear[i] = 1.0f / 204.0f;
    for (int i = 5; i < kFrameSize; ++i)
        window_table_linear[i] = static_cast<float>(i) / 1024.0f;
}

// Types 1, 2: the phase bent toward the end or the start of the cycle. Types 3, 4: the phase
// mirrored inside a window [0, W]; type 5: wrapped inside it. A new window is taken over only as
// the phase crosses its lower edge, so an amount change never cuts a cycle.
float Voice_Engine::RV_Process_Effect_Phase_no_verif(float phase, float amount, int slot)
{
    const int type = block_state.osc1_frame_effect_selector;
    if (type < 1 || type > 5 || slot < 0 || slot >= kEffectSlotCount) return phase;
    const float a = phase;
    const float b = amount < 0.001f ? 0.001f : (amount > 1.0f ? 1.0f : amount);

    if (type == 1 || type == 2)
    {
        const float m = b < 0.999f ? b : 0.999f;
        effect_display[slot] = m;
        if (type == 1) return (1.0f - m) * power16(a) + m * a;
        const float bent = 1.0f - power16(1.0f - a);
        return m * a + (1.0f - m) * (bent < 0.999f ? bent : 0.999f);
    }

    // Window width.
    float c = b * 1024.0f;
    if (c >= 1024.0f) c = 0.0f;
    const int ci = static_cast<int>(c);
    const int i = ci & (kFrameSize - 1);
    const float f = c - static_cast<float>(ci);
    const int i1 = (ci + 1) & (kFrameSize - 1);
    float d;
    if (type == 4)
        d = (1.0f - f) * window_table_linear[i] + f * window_table_linear[i1];
    else if (b < 0.25f)
        d = window_table_fold[i];
    else
        d = (1.0f - f) * window_table_fold[i] + f * window_table_fold[i1];

    // New window.
    float lo = d < 0.0f ? d : 0.0f;
    float hi = d > 0.0f ? d : 0.0f;
    if (hi - lo < kMinimumWindow)
    {
        hi = lo + kMinimumWindow;
        if (hi > 1.0f)
        {
            lo -= hi - 1.0f;
            hi = 1.0f;
        }
    }

    // Window change at the lower edge only.
    if (lo != window_low[slot] || hi != window_high[slot])
    {
        const float aw = a - lo > 0.5f ? a - 1.0f : a;
        const float p = previous_phase[slot];
        const float pw = p - lo > 0.5f ? p - 1.0f : p;
        if (aw >= lo && pw <= lo)
        {
            window_low[slot] = lo;
            window_high[slot] = hi;
        }
    }
    previous_phase[slot] = a;

    // Fold into the window in force.
    const float L = window_low[slot];
    const float H = window_high[slot];
    const float W = H - L;
    if (a >= L && a <= H) return a;
    float k;
    float a2;
    if (a > H)
    {
        k = std::floor((a - H) / W + 1.0f);
        a2 = a - k * W;
    }
    else
    {
        k = std::floor((L - a) / W + 1.0f);
        a2 = a + k * W;
    }
    if (type == 5) return a2;
    const bool even = std::fmod(k, 2.0f) == 0.0f;
    return even ? a2 : H - (a2 - L);
}
