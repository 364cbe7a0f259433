#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The column of five page icons (frame, envelopes, options, MIDI learn, presets); a press leaves
// the requested page for the window's timer.
class MAIN_SCREEN_SELECT : public juce::Component, public juce::SettableTooltipClient
{
public:
    MAIN_SCREEN_SELECT();
    ~MAIN_SCREEN_SELECT() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // Page 0..4 under a press at y: one 36-pixel icon every 39 pixels.
    static int page_at(int y);

    juce::Image icons_image;
    int shown_page = 0;
    int requested_page = -1; // -1 none; the page shows when the engine confirms it
};
