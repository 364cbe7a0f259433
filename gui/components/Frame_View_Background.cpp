/*
 * Stretches a bitmap over the whole component, writes a faint hint on it and hosts the frame view
 * as a child covering the same area.
 */
#include "gui/components/Frame_View_Background.h"

#include "gui/components/Frame_View_Animation.h"
#include "gui/components/paint_support.h"

Frame_View_Background::Frame_View_Background(GUI_Exchange* exchange)
{
    frame_view = std::make_unique<Frame_View_Animation>(exchange);
    addAndMakeVisible(frame_view.get());
    frame_view->setBounds(0, 0, 296, 148);
    setSize(296, 148);
}

Frame_View_Background::~Frame_View_Background()
{
    frame_view.reset();
    // Dropped before the call below, which frees only cached images nobody else refers to.
    image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void Frame_View_Background::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10009_png);
    g.drawImage(image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.setFont(gui_paint::font(14.0f, false));
    // At a height of 148 the text starts at y = 84.
    g.drawText("Sound File Drag And Drop Area", 3, getHeight() / 2 + 10, getWidth() - 3, getHeight(),
               juce::Justification::centredTop, false);
}
