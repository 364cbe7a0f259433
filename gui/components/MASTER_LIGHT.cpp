/*
 * Shows one channel's level by blending two neighbouring frames of a sprite sheet, where frames
 * run across and each channel has its own row. Any channel other than 0 or 1 draws nothing.
 */
#include "gui/components/MASTER_LIGHT.h"

#include <cmath>

#include "gui/components/paint_support.h"

MASTER_LIGHT::MASTER_LIGHT(GUI_Exchange* shared, int light_channel) : channel(light_channel), exchange(shared)
{
    setSize(600, 400);
}

MASTER_LIGHT::~MASTER_LIGHT()
{
    frames_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void MASTER_LIGHT::paint(juce::Graphics& g)
{
    frames_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10020_png);
    if (channel != 0 && channel != 1) return;
    const float level = channel == 0 ? level_left : level_right;
    const float x = level * 7.0f;
    // Level 0.5 gives x = 3.5, an even mix of frames 3 and 4. From 6/7 upward blend is 1 and frame
    // 7 is drawn alone.
    const int b = static_cast<int>(std::floor(x));
    const float blend = b > 5 ? 1.0f : x - static_cast<float>(b);
    const int base = b <= 5 ? b : 7;
    const int next = b <= 5 ? b + 1 : 7;
    const int w = getWidth(), h = getHeight();
    const int row = channel == 0 ? 0 : h;
    if (blend != 1.0f) gui_paint::blit(g, frames_image, 0, 0, w, h, base * w, row);
    if (blend != 0.0f)
    {
        // The next frame goes over the opaque base frame, so its opacity alone sets the mix.
        g.setOpacity(blend);
        gui_paint::blit(g, frames_image, 0, 0, w, h, next * w, row);
        g.setOpacity(1.0f);
    }
}
