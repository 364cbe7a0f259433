/*
 * Stacks the title bar above the preset list, three pixels apart, over a background taken from the
 * shared image cache at each paint.
 */
#include "gui/components/PRESET_SCREEN.h"

#include "gui/components/paint_support.h"

PRESET_SCREEN::PRESET_SCREEN()
{
    bar = std::make_unique<PRESET_SCREEN_Bar>();
    list = std::make_unique<PRESET_SCREEN_Draw>();
    addAndMakeVisible(bar.get());
    addAndMakeVisible(list.get());
    bar->setBounds(0, 0, 296, 19);
    list->setBounds(0, 22, 296, 148);
    setSize(600, 400);
}

PRESET_SCREEN::~PRESET_SCREEN()
{
    bar.reset();
    list.reset();
    // Our own reference goes first, since the cache frees images that nobody else holds.
    background_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void PRESET_SCREEN::paint(juce::Graphics& g)
{
    background_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    gui_paint::blit(g, background_image, 0, 0, getWidth(), getHeight(), 296, 79);
}
