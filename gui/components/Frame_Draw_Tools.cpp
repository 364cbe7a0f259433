#include "gui/components/Frame_Draw_Tools.h"

#include "gui/components/paint_support.h"

Frame_Draw_Tools::Frame_Draw_Tools(GUI_Exchange* shared) : exchange(shared)
{
    setSize(296, 19);
}

Frame_Draw_Tools::~Frame_Draw_Tools()
{
    image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void Frame_Draw_Tools::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10015_png);
    gui_paint::blit(g, image, 0, 0, getWidth(), 19, 0, 0);
    const int t = selected_tool;
    gui_paint::blit(g, image, 19 * t, 0, 19, 19, 19 * t, 19);
}
