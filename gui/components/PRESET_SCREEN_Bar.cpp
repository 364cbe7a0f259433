/*
 * Draws the preset page's title bar and turns presses on it into command codes. mouseDown asks
 * code_at for the part under the pointer and leaves the result in pending_code with code_pending
 * raised; a press on no part leaves an earlier code waiting. button_mode picks both the right-hand
 * label in paint and its code in code_at, so the two must change together.
 */
#include "gui/components/PRESET_SCREEN_Bar.h"

#include "gui/components/paint_support.h"

void PRESET_SCREEN_Bar::RV_Print_RED_NOBACK(juce::Graphics& g, const juce::String& text, int x, int width)
{
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(18.0f, false, 0.7f));
    g.drawText(text, x + 2, 4, width, 12, juce::Justification::centredLeft, false);
}

int PRESET_SCREEN_Bar::code_at(int x, int y, bool button) const
{
    if (button && x <= 25) return y > 20 ? 0 : (x <= 13 ? 626 : 627);
    if (x >= 233 && x <= 295)
    {
        if (y > 20) return 0;
        // Indexed by button_mode and not in numeric order: mode 1 gives 638 and mode 2 gives 637.
        constexpr int by_mode[] = {636, 638, 637, 639};
        return button_mode >= 0 && button_mode <= 3 ? by_mode[button_mode] : 0;
    }
    if (x >= 26 && x <= 188) return 629;
    if (x >= 189 && x <= 207) return 630;
    if (x >= 211 && x <= 229) return 631;
    return 0;
}

void PRESET_SCREEN_Bar::mouseDown(const juce::MouseEvent& e)
{
    const int code = code_at(e.x, e.y, e.mods.isLeftButtonDown() || e.mods.isRightButtonDown());
    if (code == 0) return;
    pending_code = code;
    code_pending = true;
}

void PRESET_SCREEN_Bar::paint(juce::Graphics& g)
{
    const int width = getWidth() - 28;
    // Reads at most 30 bytes of the title.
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
