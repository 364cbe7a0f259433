#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// One panel of the window, lying under its controls: draws its part of the background, or its
// darkened picture while the zone is off and "MASK UNUSED PANELS" is on.
class ZONE : public juce::Component, public POST_COMMAND
{
public:
    ZONE(int zone, GUI_Exchange* exchange);
    ~ZONE() override;

    // A press where no control lies (the MIDI-learn page then drops its selection).
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // Zone 0 lets clicks on the title strip part it covers reach the window below it.
    bool hitTest(int x, int y) override;

    bool on = false;
    int zone = 0;
    GUI_Exchange* exchange = nullptr;
    juce::Image skin;
    juce::Image masked_atlas;
    int masked_x[14] = {};
    int masked_y[14] = {};
};
