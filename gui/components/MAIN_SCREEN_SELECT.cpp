/*
 * Draws five page icons in a column and turns a press into requested_page. It leaves shown_page
 * alone, so the highlight moves only when other code changes that field and repaints.
 */
#include "gui/components/MAIN_SCREEN_SELECT.h"

#include "gui/components/paint_support.h"

MAIN_SCREEN_SELECT::MAIN_SCREEN_SELECT()
{
    setSize(600, 400);
}

MAIN_SCREEN_SELECT::~MAIN_SCREEN_SELECT()
{
    icons_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void MAIN_SCREEN_SELECT::paint(juce::Graphics& g)
{
    icons_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10015_png);
    for (int i = 0; i < 5; ++i)
        gui_paint::blit(g, icons_image, 0, 39 * i, 36, 36, 36 * i, i == shown_page ? 74 : 38);
}

int MAIN_SCREEN_SELECT::page_at(int y)
{
    // The gap below an icon belongs to it: y = 37 gives page 0, and anything from 156 down gives
    // page 4.
    return y < 0 ? 0 : juce::jmin(y / 39, 4);
}

void MAIN_SCREEN_SELECT::mouseDown(const juce::MouseEvent& e)
{
    const int page = page_at(e.y);
    if (page != shown_page) requested_page = page;
}
