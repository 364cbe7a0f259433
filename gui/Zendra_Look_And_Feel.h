#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's look: every text of the framework's own widgets (tooltips, menus, buttons,
// dialogs) in the embedded font, so every machine shows the same text.
class Zendra_Look_And_Feel : public juce::LookAndFeel_V4
{
public:
    Zendra_Look_And_Feel();
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
};
