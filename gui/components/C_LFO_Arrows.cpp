/*
 * Draws a pad from the skin image and turns a press on it into a direction: 1 left, 2 right, 3 up,
 * 4 down, 0 none. A press is only stored; the window's timerCallback picks it up, posts the
 * command and sets it back to 0. A second press before that tick replaces the first.
 */
#include "gui/components/C_LFO_Arrows.h"

#include <cmath>

#include "gui/components/paint_support.h"

C_LFO_Arrows::C_LFO_Arrows(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

C_LFO_Arrows::~C_LFO_Arrows()
{
    image = juce::Image();
    // Works only after the line above: the cache frees images that nobody else still holds.
    juce::ImageCache::releaseUnusedImages();
}

int C_LFO_Arrows::direction_at(int x, int y, int w, int h)
{
    // Half sizes in floating point: with whole-pixel division a press in the left quarter would
    // round to the centre.
    const float hw = static_cast<float>(w) / 2.0f, hh = static_cast<float>(h) / 2.0f;
    if (hw <= 0.0f || hh <= 0.0f) return 0;
    // Offsets are scaled by the half sizes, so the diagonals divide the pad whatever its shape. In
    // a 100 by 60 pad, a press at (10, 30) gives ex -0.8 and ey 0, hence 1. Equal offsets count as
    // vertical.
    const float ex = (static_cast<float>(x) - hw) / hw;
    const float ey = -(static_cast<float>(y) - hh) / hh;
    if (std::abs(ex) > std::abs(ey)) return ex < 0.0f ? 1 : 2;
    return ey < 0.0f ? 4 : 3;
}

void C_LFO_Arrows::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown()) return;
    direction = direction_at(e.x, e.y, getWidth(), getHeight());
}

void C_LFO_Arrows::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    gui_paint::blit(g, image, 0, 0, getWidth(), getHeight(), getX(), getY());
}
