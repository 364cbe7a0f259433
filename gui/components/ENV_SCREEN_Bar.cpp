/*
 * Draws a framed strip with the envelope's title in letters scaled to its height; an index outside
 * 0..2 leaves the strip without text and keeps the title table from being overrun.
 */
#include "gui/components/ENV_SCREEN_Bar.h"

#include "gui/components/paint_support.h"

void ENV_SCREEN_Bar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF864F4F));
    g.setColour(juce::Colour(0xFFC4A9A9));
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
    static const char* const kTitles[] = {"AHDSR A", "AHDSR B", "AHDSR C"};
    if (envelope < 0 || envelope > 2) return;
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(static_cast<float>(getHeight()), false, 0.8f));
    g.drawText(juce::translate(kTitles[envelope]), 3, 0, getWidth(), getHeight(), juce::Justification::centredLeft,
               false);
}
