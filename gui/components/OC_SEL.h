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

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The drop-target poll: 587 on every tick while armed with the pointer inside, one 588 after
    // it left.
    void timerCallback() override;

    // Pixels of vertical drag for the whole 0..1 range (negative: dragging up increases); 0 for a
    // control without a drag scale.
    static float drag_scale(int control);
    // Length of the control's word list for the popup, 0 when it has none.
    static int list_length(int control);
    // The popup's items: the words of the control's list, ids 1..n.
    juce::PopupMenu word_menu() const;
    // The value posted for item k (1..n) of an n-word list: the middle of the item's band.
    static float item_value(int k, int n);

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
