#include "gui/components/PRESET_SCREEN_Draw.h"

#include <cmath>

#include "gui/components/paint_support.h"

PRESET_SCREEN_Draw::PRESET_SCREEN_Draw()
{
    setSize(296, 148);
}

PRESET_SCREEN_Draw::~PRESET_SCREEN_Draw()
{
    thumb_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

juce::String PRESET_SCREEN_Draw::shown_name(const char* name)
{
    juce::String out;
    for (const char* c = name; c != nullptr && *c != 0; ++c)
    {
        char u = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
        const bool kept = u == '/' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
        out += kept ? u : ' ';
    }
    return out;
}

void PRESET_SCREEN_Draw::paint(juce::Graphics& g)
{
    thumb_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    if (folder_index == -1)
    {
        preset_count = -1;
        return;
    }
    const int n = preset_count;
    if (n < 1) return;
    const int w = getWidth(), h = getHeight();
    const float s = n <= 8 ? 0.0f : scroll_position;
    const float pos = static_cast<float>(n - 8) * s;
    const int first = static_cast<int>(std::floor(pos));
    const int offset = static_cast<int>(std::floor((pos - static_cast<float>(first)) * kRowHeight));
    g.setFont(gui_paint::font(18.0f, true, 0.7f));
    for (int j = 0; j < n && kRowHeight * j < h; ++j)
    {
        const float y = static_cast<float>(kRowHeight * j - offset);
        g.setColour(juce::Colour(0xff757676));
        g.drawLine(1.0f, y, static_cast<float>(w - 22), y);
        const int p = first + j;
        if (p >= 0 && p < n && p < kPresetSlots)
        {
            g.setColour(juce::Colours::white.withAlpha(p == selected_index ? 1.0f : 0.65f));
            g.drawText(shown_name(preset_names[p]), 3, static_cast<int>(y) + 4, w - 28, 12,
                       juce::Justification::centredLeft, false);
        }
        if (j == n - 1)
        {
            g.setColour(juce::Colour(0xff757676));
            g.drawLine(1.0f, y + kRowHeight, static_cast<float>(w - 22), y + kRowHeight);
        }
    }
    if (n >= 9) gui_paint::blit(g, thumb_image, 278, static_cast<int>(std::floor((h - 27) * s)) + 1, 17, 25, 890, 76);
}
