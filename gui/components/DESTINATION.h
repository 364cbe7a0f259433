#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// The box naming the destination of one modulation send (boxes 21-23 the shown LFO's sends,
// 47-49 the shown envelope's). It posts drags and menu choices; the engine's answers set it.
class DESTINATION : public juce::Component, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    static constexpr int kDestinationCount = 91;

    DESTINATION(int box, GUI_Exchange* exchange);
    ~DESTINATION() override;

    void paint(juce::Graphics& g) override;

    // Name of destination d, "out" outside 0..90.
    static const char* destination_name(int d);
    bool is_lfo_box() const { return box >= 21 && box <= 23; }
    int send_slot() const { return is_lfo_box() ? box - 21 : box - 44; }

    int box = 0;
    int destination = 0;
    bool hover = false;
    bool active = false;
    juce::Image skin;
    int shown_lfo = 0;
    int shown_envelope = 0;
};
