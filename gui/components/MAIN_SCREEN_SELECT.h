#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The column of five page icons (frame, envelopes, options, MIDI learn, presets); a press leaves
// the requested page for the window's timer.
class MAIN_SCREEN_SELECT : public juce::Component, public juce::SettableTooltipClient
{
public:
    MAIN_SCREEN_SELECT();
    ~MAIN_SCREEN_SELECT() override;
    void paint(juce::Graphics& g) override;

    juce::Image icons_image;
    int shown_page = 0;
    int requested_page = -1;
};
