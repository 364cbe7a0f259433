#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"
#include "gui/GUI_Exchange.h"

// The text selector of a list-valued or fine-tune control (LFO modes, shapes and rates, the
// oscillators' fine tunes, the OSC 1 frame effect and draw mode, the envelopes' time modes). It
// shows the engine's value as a word or a signed number.
class OC_SEL : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    OC_SEL(int index, GUI_Exchange* exchange, VARN_HOST_PARAM* record);
    ~OC_SEL() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

    // The text the selector shows for its current state ("" when it shows only its background).
    juce::String shown_text() const;

    VARN_HOST_PARAM* record = nullptr;
    float blink_level = 0.0f;
    int drag_kind = 0;
    bool modulated = false;
    bool blinking = false;
    bool drop_hover = false;
    int shown_lfo = 0;
    bool zone_dimmable = false;
    bool zone_on = false;
    int pressed = -1;
    int press_x = 0, press_y = 0;
    float press_value = 0.0f;
    float value = 0.0f;
    int shape_index = 0;
    int rate_bucket = 0;
    int mode_index = 0;
    int index = 0;
    bool hover = false;
    juce::Image skin;
    GUI_Exchange* exchange = nullptr;
    float saved_value = 0.0f;
    bool trace_value_shown = false;
};
