#include "gui/components/KNOB.h"

#include <cmath>

#include "gui/components/Input_Value.h"
#include "gui/components/paint_support.h"

KNOB::KNOB(bool small_knob, int knob, GUI_Exchange* shared, VARN_HOST_PARAM* param)
    : index(knob), record(param), small(small_knob), exchange(shared)
{
    value_panel = std::make_unique<Input_Value>(record);
    addAndMakeVisible(value_panel.get());
    value_panel->setExplicitFocusOrder(1);
    value_panel->setBounds(203, 147, 294, 17);
    if (exchange != nullptr && index >= 0 && index < GUI_Exchange::kKnobs)
        zone_dimmable = zone_is_dimmable(exchange->knob_zone[index]);
    setBounds(getX(), getY(), 600, 400);
}

KNOB::~KNOB()
{
    stopTimer();
    value_panel.reset();
    strip_45 = strip_32 = strip_wheel = juce::Image();
    for (int i = 0; i < 3; ++i)
        juce::ImageCache::releaseUnusedImages();
}

int KNOB::layout_row(int knob)
{
    if (knob >= 3 && knob <= 14) return knob % 3;
    if (knob >= 18 && knob <= 23) return 15 + (knob - 15) % 3;
    if (knob >= 44 && knob <= 55) return 38 + (knob - 38) % 6;
    return knob;
}

float KNOB::frame_position(float s)
{
    float p = 31.0f;
    if (s > 0.5f)
        p = (s - 0.5f) * 64.0f + 31.0f;
    else if (s < 0.5f)
        p = 62.0f * s;
    return juce::jlimit(0.0f, 63.0f, p);
}

void KNOB::paint(juce::Graphics& g)
{
    strip_45 = ZENDRA_IMAGE(resource_RESOURCES_bmp10002_png);
    strip_32 = ZENDRA_IMAGE(resource_RESOURCES_bmp10003_png);
    strip_wheel = ZENDRA_IMAGE(resource_RESOURCES_bmp10005_png);
    if (exchange == nullptr || index < 0 || index >= GUI_Exchange::kKnobs) return;
    if (exchange->knob_x[index] == -1) return;

    const float shown = trace_value_shown && !hover ? trace_value : value;
    const float p = frame_position(shown);
    int n = static_cast<int>(std::floor(p));
    int next = n + 1;
    float a = p - static_cast<float>(n);
    if (n > 62)
    {
        n = next = 63;
        a = 1.0f;
    }

    const int row = layout_row(index);
    const juce::Image* strip = &strip_45;
    int w = 45, h = 45;
    if (row == 74)
    {
        strip = &strip_wheel;
        w = 31;
        h = 74;
    }
    else if (exchange->knob_w[row] == 32)
    {
        strip = &strip_32;
        w = h = 32;
    }
    const int strip_y = exchange->knob_strip_y[row];
    if (a != 1.0f) gui_paint::blit(g, *strip, 0, 0, w, h, n * w, strip_y);
    if (a != 0.0f)
    {
        g.setOpacity(a);
        gui_paint::blit(g, *strip, 0, 0, w, h, next * w, strip_y);
        g.setOpacity(1.0f);
    }

    if (zone_dimmable && !zone_on && exchange->option_on(GUI_Exchange::kMaskUnusedPanels))
        gui_paint::zone_veil(g, w, h);

    if (blinking && drag_kind >= 0 && drag_kind <= 2)
    {
        const float t = gui_paint::blink_curve(blink_level);
        const float opacity = (4.0f * t - 1.0f) * 0.11f + (drag_kind == 2 ? 0.5f : 0.15f);
        g.setColour(gui_paint::target_colour(drag_kind).withAlpha(juce::jlimit(0.0f, 1.0f, opacity)));
        g.fillEllipse(1.5f, 1.5f, static_cast<float>(w) - 3.0f, static_cast<float>(h) - 3.0f);
    }
}
