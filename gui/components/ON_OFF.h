#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// The on/off switch of a section (zones 1, 3, 4, 6-11): draws its lit sprite while the zone is on
// and asks the engine to toggle the zone when pressed.
class ON_OFF : public juce::Component, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    ON_OFF(int zone, GUI_Exchange* exchange);
    ~ON_OFF() override;

    // Any press, any button or modifier, asks the engine to toggle the zone.
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int zone = 0;
    GUI_Exchange* exchange = nullptr;
    juce::Image sprite;
    bool on = false;
};
