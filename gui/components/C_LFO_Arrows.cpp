#include "gui/components/C_LFO_Arrows.h"

#include "gui/components/paint_support.h"

C_LFO_Arrows::C_LFO_Arrows(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

C_LFO_Arrows::~C_LFO_Arrows()
{
    image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void C_LFO_Arrows::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    gui_paint::blit(g, image, 0, 0, getWidth(), getHeight(), getX(), getY());
}
