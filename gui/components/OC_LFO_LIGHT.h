#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"
#include "gui/GUI_Exchange.h"

// A 16 x 16 light that shows a state and acts as a button: LFO A-E, envelope A-C, the waveform
// positions of OSC 2 and OSC 3, the filter types, LEGATO and MONO (lights 0..22). Its brightness
// fades between six sprite frames.
class OC_LFO_LIGHT : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    OC_LFO_LIGHT(int index, GUI_Exchange* exchange, VARN_HOST_PARAM* record);
    ~OC_LFO_LIGHT() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // While armed as a drop target (`marked`): reports the pointer over the light, by drag kind.
    void timerCallback() override;

    // The engine's answer for the control this light is a position of: whether this position is
    // the selected one, and its level; repaints.
    void show_selected(bool is_selected, float new_level);

    // The value a press of waveform or filter light `light` gives its parameter; -1 for the others.
    static float position_value(int light);
    // The other control a waveform or filter light reports while a send is dragged over it (35,
    // 39 or 50); -1 for the others.
    static int drop_control(int light);
    bool is_lfo_light() const { return index >= 0 && index <= 4; }
    bool is_envelope_light() const { return index >= 5 && index <= 7; }

    VARN_HOST_PARAM* param = nullptr;
    float level = 0.0f;
    bool zone_active = false;
    juce::Image image;
    GUI_Exchange* exchange = nullptr;
    float blink_phase = 0.0f;
    int drag_kind = 0;     // 0 envelope destination, 1 LFO destination, 8 LFO light, 9 envelope light, -1 none
    bool marked = false;   // a valid drop target of the drag under way (534, 535)
    bool selected = false; // lights 8-22: this position is the selected one (505)
    bool hovered = false;
    int hover_control = 0;
    int index = 0;
    bool dimmable = false;
};
