#include "gui/components/OC_LFO_LIGHT.h"

#include <cmath>

#include "gui/components/paint_support.h"

OC_LFO_LIGHT::OC_LFO_LIGHT(int light, GUI_Exchange* shared, VARN_HOST_PARAM* record)
    : param(record), exchange(shared), index(light)
{
    if (exchange != nullptr && index >= 0 && index < GUI_Exchange::kLights)
        dimmable = zone_is_dimmable(exchange->light_zone[index]);
    setBounds(getX(), getY(), 600, 400);
}

OC_LFO_LIGHT::~OC_LFO_LIGHT()
{
    stopTimer();
    image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void OC_LFO_LIGHT::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10013_png);
    const int column = 16 * index;
    const float a = level * 5.0f;
    const int b = static_cast<int>(std::floor(a));
    const float f = b > 3 ? 1.0f : a - static_cast<float>(b);
    const auto row = [](int frame) { return frame >= 5 ? 80 : 16 * frame; };
    if (f != 1.0f) gui_paint::blit(g, image, 0, 0, 16, 16, column, row(b));
    if (f != 0.0f)
    {
        g.setOpacity(f);
        gui_paint::blit(g, image, 0, 0, 16, 16, column, row(b + 1));
        g.setOpacity(1.0f);
    }
    if (dimmable && !zone_active && exchange != nullptr && exchange->option_on(GUI_Exchange::kMaskUnusedPanels))
        gui_paint::zone_veil(g, 16, 16);
    if (marked)
    {
        const juce::Colour c = drag_kind == 8 || drag_kind == 9 ? juce::Colour(0xffffc0cb) : juce::Colour(0xff87ec80);
        const float o = (2.0f * gui_paint::blink_curve(blink_phase) - 0.5f) * 2.0f * 0.11f;
        g.setColour(c.withAlpha(juce::jlimit(0.0f, 1.0f, o + 0.15f)));
        g.fillEllipse(1.5f, 1.5f, 12.0f, 12.0f);
    }
}
