#include "gui/components/PRESET_SCREEN_Bar.h"

#include "gui/components/paint_support.h"

void PRESET_SCREEN_Bar::RV_Print_RED_NOBACK(juce::Graphics& g, const juce::String& text, int x, int width)
{
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(18.0f, false, 0.7f));
    g.drawText(text, x + 2, 4, width, 12, juce::Justification::centredLeft, false);
}

void PRESET_SCREEN_Bar::paint(juce::Graphics& g)
{
    const int width = getWidth() - 28;
    const juce::String title = title_text != nullptr ? juce::String::fromUTF8(title_text.get(), 30).substring(0, 30)
                                                     : juce::String("No Categories");
    RV_Print_RED_NOBACK(g, title, 25, width);
    switch (button_mode)
    {
    case 0:
        return RV_Print_RED_NOBACK(g, "SAVE", 247, width);
    case 1:
        return RV_Print_RED_NOBACK(g, "VARIAT.", 237, width);
    case 2:
        return RV_Print_RED_NOBACK(g, "REPLACE", 237, width);
    case 3:
        return RV_Print_RED_NOBACK(g, "LOAD...", 237, width);
    default:
        return;
    }
}
