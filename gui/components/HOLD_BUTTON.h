#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/GUI_Exchange.h"

// The hold switch: lit while notes are held; a press flips it and raises a mark the window's
// timer turns into a command.
class HOLD_BUTTON : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit HOLD_BUTTON(GUI_Exchange* exchange);
    ~HOLD_BUTTON() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    juce::Image background_image;
    bool hold_state = false;
    bool hold_clicked = false;
    GUI_Exchange* exchange = nullptr;
};
