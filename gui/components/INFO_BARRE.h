#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// The information bar above the central area: the page title, the value text of the control
// being moved, the OSC 1 frame-position slider, the preset name and drag hints.
class INFO_BARRE : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    explicit INFO_BARRE(GUI_Exchange* exchange);
    ~INFO_BARRE() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

    // Draws `text`, followed by `number` in decimal when it is 0 or more, left in the bar.
    void RV_Print_RED(const char* text, int number, juce::Graphics& g);

    juce::Image background_image;
    int page = 0;
    bool preset_modified = false;
    bool oscillator_on = false;
    bool drag_hint = false;
    juce::HeapBlock<char> preset_name; // zero-terminated, null when none
    juce::HeapBlock<char> info_text;
    float frame_position = 0.0f;
    int frame_count = 10;
    float slider_value = -1.0f;
    bool slider_moved = false;
    bool slider_dragging = false;
    GUI_Exchange* exchange = nullptr;
};
