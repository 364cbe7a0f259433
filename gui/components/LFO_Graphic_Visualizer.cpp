/*
 * Draws a small boxed curve with optional letters on top. paint asks trace_value for 38 points of
 * the 1024-point trace, beginning at position, so a new position shifts the curve without
 * rewriting the trace. The members it reads are plain fields, and setting them does not itself
 * cause a repaint.
 */
#include "gui/components/LFO_Graphic_Visualizer.h"

#include <cmath>

#include "gui/components/paint_support.h"

LFO_Graphic_Visualizer::LFO_Graphic_Visualizer(int overlay, GUI_Exchange* shared)
    : exchange(shared), trace(new float[kTracePoints]()), index(overlay)
{
    shadow = std::make_unique<juce::DropShadowEffect>();
    shadow->setShadowProperties(juce::DropShadow(juce::Colours::black, 4, {3, 3}));
    // The component keeps only a bare pointer to the effect, so the destructor detaches it before
    // shadow is freed.
    setComponentEffect(shadow.get());
    setSize(80, 50);
}

LFO_Graphic_Visualizer::~LFO_Graphic_Visualizer()
{
    setComponentEffect(nullptr);
}

float LFO_Graphic_Visualizer::trace_value(int u) const
{
    // With position 1000, u = 3 gives 1000 + 2 / 38 * 1024 = 1053.9, which wraps to 29.9 and mixes
    // points 29 and 30.
    float t = static_cast<float>(position) + static_cast<float>(u - 1) / 38.0f * kTracePoints;
    while (t >= kTracePoints)
        t -= kTracePoints;
    const int i = juce::jlimit(0, kTracePoints - 1, static_cast<int>(t));
    const float frac = t - static_cast<float>(i);
    return trace[static_cast<size_t>(i)] * (1.0f - frac) + trace[static_cast<size_t>((i + 1) % kTracePoints)] * frac;
}

void LFO_Graphic_Visualizer::paint(juce::Graphics& g)
{
    // Seven pixels stay free at the right and bottom for the shadow, which has offset 3 and radius
    // 4.
    const int w = getWidth() - 7, h = getHeight() - 7;
    juce::uint32 top = 0xcc437744, bottom = 0xcc262925;
    if (kind == 0)
    {
        top = 0xcc777143;
        bottom = 0xcc292725;
    }
    else if (kind == 2)
    {
        top = 0xcc436077;
        bottom = 0xcc252829;
    }
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(top), 0.0f, 0.0f, juce::Colour(bottom), 0.0f, static_cast<float>(h), false));
    g.fillRect(0, 0, w, h);
    g.setColour(juce::Colour(0xff808080).withAlpha(static_cast<juce::uint8>(0xcc)));
    g.drawRect(0, 0, w, h, 1);

    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x99)));
    float previous = 0.0f;
    for (int u = 1; u <= 38; ++u)
    {
        const float v = trace_value(u);
        // Value 1 lands on y = 1 and value 0 on y = 29; values beyond 0..1 are held at those
        // limits.
        const float y = juce::jlimit(0.0f, 1.0f, 1.0f - v) * 28.0f + 1.0f;
        if (u == 1) previous = y;
        g.drawLine(static_cast<float>(u), previous, static_cast<float>(u + 1), y);
        previous = y;
    }

    if (letters != nullptr)
    {
        g.setColour(juce::Colours::white.withAlpha(0.65f));
        g.setFont(gui_paint::font(17.0f, true, 0.7f));
        g.drawText(juce::String::fromUTF8(letters.get()), 1, 0, w, getHeight() - 9, juce::Justification::centredBottom,
                   false);
    }
}
