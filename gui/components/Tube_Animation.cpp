/*
 * Maps the tube's level to a position in a strip of frames and blends the two neighbouring frames
 * there.
 */
#include "gui/components/Tube_Animation.h"

#include <cmath>

#include "gui/components/paint_support.h"

Tube_Animation::Tube_Animation(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

Tube_Animation::~Tube_Animation()
{
    frames_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void Tube_Animation::paint(juce::Graphics& g)
{
    frames_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10004_png);
    if (!tube_active) return;
    // Level 0 gives 1, frame 1 alone; level 0.5 gives 2.15, frame 2 with 15% of frame 3 over it.
    // From 6 upwards the last frame, at x = 980, stands alone.
    const float x = tube_level * tube_level * 4.6f + 1.0f;
    const int b = static_cast<int>(std::floor(x));
    const float blend = b > 5 ? 1.0f : x - static_cast<float>(b);
    if (blend != 1.0f) gui_paint::blit(g, frames_image, 0, 0, 140, 111, b <= 5 ? 140 * b : 980, 0);
    if (blend != 0.0f)
    {
        g.setOpacity(blend);
        gui_paint::blit(g, frames_image, 0, 0, 140, 111, b <= 5 ? 140 * (b + 1) : 980, 0);
        g.setOpacity(1.0f);
    }
}
