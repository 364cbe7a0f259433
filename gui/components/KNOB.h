#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"
#include "gui/GUI_Exchange.h"

class Input_Value;

// One rotary knob of the window (slot 0..75), drawn from a 64-frame filmstrip: frame 0 the
// minimum, 31 the centre, 63 the maximum, neighbouring frames cross-faded. It edits its host
// parameter and tells the engine through its own poster; the engine's answers set its fields.
class KNOB : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    KNOB(bool small, int index, GUI_Exchange* exchange, VARN_HOST_PARAM* record);
    ~KNOB() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

    // The knob whose layout entries (width, strip row) this one draws with: knobs of the hidden
    // LFOs and envelopes share those of the first.
    static int layout_row(int knob);
    // Frame position 0..63 for a shown value 0..1.
    static float frame_position(float shown);

    int index = 0;
    VARN_HOST_PARAM* record = nullptr;
    bool zone_dimmable = false;
    bool hover = false;
    bool small = false;
    float value = 0.0f;
    GUI_Exchange* exchange = nullptr;
    juce::Image strip_45, strip_32, strip_wheel;
    bool zone_on = false;
    float blink_level = 0.0f;
    int drag_kind = 0; // 1 LFO send, 0 envelope send, 2 MIDI-learn page, -1 none
    bool blinking = false;
    bool drop_hover = false;
    int pressed_knob = -1;
    int press_x = 0, press_y = 0;
    float press_value = 0.0f;
    float trace_value = 0.0f;
    bool trace_value_shown = false;
    std::unique_ptr<Input_Value> value_panel;
};
