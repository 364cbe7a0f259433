#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset page's title bar: the folder arrows, the folder title with its preset count, the
// preset arrows and the save / load button.
class PRESET_SCREEN_Bar : public juce::Component, public juce::SettableTooltipClient
{
public:
    PRESET_SCREEN_Bar() = default;
    void mouseMove(const juce::MouseEvent&) override {}
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    // Leaves the code of the clicked part for the window's timer (a later click replaces it).
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}
    // A double click counts as one more press.
    void mouseDoubleClick(const juce::MouseEvent& e) override { mouseDown(e); }
    void paint(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys&) override {}
    void resized() override {}

    // The code of a press at (x, y) with the left or right button held (`button`), or 0.
    int code_at(int x, int y, bool button) const;

    // White text, left-justified in (x + 2, 4, width, 12).
    void RV_Print_RED_NOBACK(juce::Graphics& g, const juce::String& text, int x, int width);

    int button_mode = 0; // 0 "SAVE", 1 "VARIAT.", 2 "REPLACE", 3 "LOAD..."
    juce::HeapBlock<char> title_text;
    int pending_code = 0;
    bool code_pending = false;
};
