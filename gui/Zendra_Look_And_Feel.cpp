/*
 * Gives the framework's widgets gui_paint's regular or bold typeface, whatever font name or italic
 * style they request.
 */
#include "gui/Zendra_Look_And_Feel.h"

#include "gui/components/paint_support.h"

Zendra_Look_And_Feel::Zendra_Look_And_Feel()
{
    setDefaultSansSerifTypeface(gui_paint::typeface(false));
}

juce::Typeface::Ptr Zendra_Look_And_Feel::getTypefaceForFont(const juce::Font& font)
{
    return gui_paint::typeface(font.isBold());
}
