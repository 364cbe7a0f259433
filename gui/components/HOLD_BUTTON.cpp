/*
 * A press flips the stored state at once, and painting draws the lit patch only while that state
 * is on.
 */
#include "gui/components/HOLD_BUTTON.h"

#include "gui/components/paint_support.h"

HOLD_BUTTON::HOLD_BUTTON(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

HOLD_BUTTON::~HOLD_BUTTON()
{
    // This reference must go first, because the cache releases only unreferenced images.
    background_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void HOLD_BUTTON::paint(juce::Graphics& g)
{
    background_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    if (hold_state) gui_paint::blit(g, background_image, 0, 0, 18, 18, 564, 35);
}

void HOLD_BUTTON::mouseDown(const juce::MouseEvent&)
{
    hold_state = !hold_state;
    hold_clicked = true;
    repaint();
}
