/*
 * Stacks the envelope page from its bitmap, a drawing layer with an empty layer of the same size
 * over it, and a title bar below them.
 */
#include "gui/components/ENV_SCREEN.h"

#include "gui/components/paint_support.h"

ENV_SCREEN::ENV_SCREEN()
{
    bar = std::make_unique<ENV_SCREEN_Bar>();
    draw = std::make_unique<ENV_SCREEN_Draw>();
    animation = std::make_unique<ENV_SCREEN_Animation>();
    addAndMakeVisible(bar.get());
    addAndMakeVisible(draw.get());
    addAndMakeVisible(animation.get());
    bar->setBounds(0, 151, 296, 19);
    draw->setBounds(0, 0, 296, 148);
    animation->setBounds(0, 0, 296, 148);
    // JUCE keeps the rendered page in an image, so a changed field shows after a repaint.
    setBufferedToImage(true);
    setSize(600, 400);
}

ENV_SCREEN::~ENV_SCREEN()
{
    animation.reset();
    draw.reset();
    bar.reset();
    page_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void ENV_SCREEN::paint(juce::Graphics& g)
{
    page_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10011_png);
    g.drawImageAt(page_image, 0, 0);
}
