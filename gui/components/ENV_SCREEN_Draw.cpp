/*
 * Draws a grid of seconds and over it up to three envelopes, computed from a copy of the knob
 * values. For each envelope, stage_ends turns the time knobs into pixel positions by way of
 * time_scale, and paint joins these with five straight segments. The shown envelope comes first
 * and the others in use are laid faintly over it. The gradients are loaded at the start of paint,
 * before any segment needs them.
 */
#include "gui/components/ENV_SCREEN_Draw.h"

#include <algorithm>
#include <cmath>

#include "gui/components/paint_support.h"

ENV_SCREEN_Draw::ENV_SCREEN_Draw()
{
    // At 0.5 the sends count as unused, so in_use is false for all three envelopes until real
    // values are copied in.
    std::fill(std::begin(knob_copy), std::end(knob_copy), 0.5f);
    setInterceptsMouseClicks(false, false);
}

double ENV_SCREEN_Draw::time_scale() const
{
    // At tempo 120 and ratio 1 the synced modes give 60 / 120 * 4 * 2 = 4 s; the other modes have
    // a fixed span of 16 s.
    return time_mode == 2 || time_mode == 3 ? 60.0 / tempo * signature_ratio * 4.0 * 2.0 : 16.0;
}

bool ENV_SCREEN_Draw::in_use(int e) const
{
    for (int s = 0; s < 3; ++s)
        if (knob_copy[15 + 3 * e + s] != 0.5f) return true;
    return false;
}

int ENV_SCREEN_Draw::label_step(int n)
{
    if (n > 99) return 10;
    if (n < 3) return 1;
    int m = 2;
    // For n = 21, k runs 21, 10, 5 and m rises from 2 to 4, so labels stand at 0, 4, 8 and so on.
    for (int k = n; k > 5; k /= 2)
        ++m;
    return m;
}

ENV_SCREEN_Draw::Stage_Ends ENV_SCREEN_Draw::stage_ends(int e) const
{
    const float T = static_cast<float>(time_scale());
    // The fourth power gives short times more of the knob's travel: at 0.5 and a scale of 16 s the
    // stage lasts 0.0625 * 16 = 1 s.
    const auto t = [&](int knob) { return std::pow(knob_copy[knob], 4.0f) * T; };
    const float a = t(38 + 6 * e), h = t(39 + 6 * e), d = t(40 + 6 * e), r = t(42 + 6 * e);
    const float g = pixels_per_second;
    Stage_Ends x{};
    x.attack = a * g;
    x.hold = x.attack + h * g;
    x.decay = x.hold + d * g;
    x.sustain = x.decay + (0.33f * (a + h + d) + 0.1f) * g;
    x.release = x.sustain + r * g;
    return x;
}

void ENV_SCREEN_Draw::paint(juce::Graphics& g)
{
    gradients[0] = ZENDRA_IMAGE(resource_RESOURCES_bmp10006_png);
    gradients[1] = ZENDRA_IMAGE(resource_RESOURCES_bmp10007_png);
    gradients[2] = ZENDRA_IMAGE(resource_RESOURCES_bmp10008_png);
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float px = pixels_per_second;

    // A scale of zero or less gives no grid and avoids the division; the curves are still drawn.
    const int n = px > 0.0f ? static_cast<int>(W / px) : -1;
    if (px > 0.0f && n >= 0)
    {
        for (int j = 0; j <= n; ++j)
        {
            const float x = static_cast<float>(j) * px;
            if (j % 2 == 1)
            {
                g.setColour(juce::Colours::black.withAlpha(0.07f));
                // The width is the difference of two truncated edges, so the band ends exactly
                // where the next second begins.
                g.fillRect(static_cast<int>(x), 0, static_cast<int>(x + px) - static_cast<int>(x), static_cast<int>(H));
            }
            g.setColour(juce::Colours::whitesmoke.withAlpha(0.2f));
            g.drawLine(x, 16.0f, x, H, 1.0f);
        }
        const int m = label_step(n);
        g.setColour(juce::Colours::whitesmoke);
        g.setFont(gui_paint::font(11.0f, false, 0.7f));
        for (int k = 0; k <= n; k += m)
            if (W - 20.0f > static_cast<float>(k) * px)
                g.drawText(juce::String(k), static_cast<int>(static_cast<float>(k) * px) + 2, 3, static_cast<int>(W),
                           16, juce::Justification::centredLeft, false);
    }

    const auto draw_envelope = [&](int e, bool shown)
    {
        const Stage_Ends x = stage_ends(e);
        const float s = knob_copy[41 + 6 * e];
        const float bright = shown ? 0.9f : 0.32f;
        RV_Draw_ADSR_Segment(g, 0.0f, 0.0f, x.attack, 1.0f, e, bright);
        RV_Draw_ADSR_Segment(g, x.attack, 1.0f, x.hold, 1.0f, e, bright);
        RV_Draw_ADSR_Segment(g, x.hold, 1.0f, x.decay, s, e, bright);
        RV_Draw_ADSR_Segment(g, x.decay, s, x.sustain, s, e, shown ? 0.7f : 0.32f);
        RV_Draw_ADSR_Segment(g, x.sustain, s, x.release, 0.0f, e, bright);
    };
    // Checked after the grid, so a bad index still leaves the grid visible.
    if (envelope < 0 || envelope > 2) return;
    draw_envelope(envelope, true);
    for (int e = 0; e < 3; ++e)
        if (e != envelope && in_use(e)) draw_envelope(e, false);
}

void ENV_SCREEN_Draw::RV_Draw_ADSR_Segment(juce::Graphics& g, float x0, float level0, float x1, float level1, int kind,
                                           float opacity)
{
    if (opacity <= 0.0f || kind < 0 || kind > 2) return;
    const float H = static_cast<float>(getHeight());
    const float bottom = H - 2.0f, right = static_cast<float>(getWidth()) - 2.0f;
    // A stage of zero length gets 0.01 pixel, which keeps the slope below from dividing by zero.
    float X0 = x0, X1 = x1 == x0 ? x0 + 0.01f : x1;
    if (x0 == 0.0f)
    {
        X0 += 1.0f;
        X1 += 1.0f;
    }
    // Level 1 lies at y = 16, under the labels, and level 0 at H - 2; with H = 148, level 0.5 lies
    // at 81.
    const float Y0 = std::floor((1.0f - level0) * (H - 18.0f) + 16.0f);
    const float Y1 = (1.0f - level1) * (H - 18.0f) + 16.0f;
    const float slope = (Y1 - Y0) / (X1 - X0);
    const float end = std::min(right, X1);
    const auto limit = [&](float y) { return std::min(bottom, std::max(16.0f, y)); };

    float y = Y0;
    g.setColour(juce::Colours::whitesmoke);
    // JUCE applies the current opacity to images too, so it is set before the columns and put back
    // to 1 at the end.
    g.setOpacity(opacity);
    for (int x = static_cast<int>(X0); x < static_cast<int>(end); ++x)
    {
        const int top = static_cast<int>(y) + 2;
        g.drawImage(gradients[kind], x, top, 1, static_cast<int>(H) - 1 - static_cast<int>(y), 0, 0,
                    gradients[kind].getWidth(), gradients[kind].getHeight());
        y = limit(y + slope);
    }
    if (opacity > 0.25f)
    {
        // A segment cut off at the right edge ends its outline at the height reached there, not at
        // its target level.
        const float Ye = X1 > right ? limit(y + slope) : Y1;
        g.setColour(juce::Colours::whitesmoke.withAlpha(opacity));
        g.drawLine(X0, limit(Y0) + 1.0f, std::max(X0, end - 1.0f), limit(Ye) + 1.0f, 2.0f);
    }
    g.setOpacity(1.0f);
}
