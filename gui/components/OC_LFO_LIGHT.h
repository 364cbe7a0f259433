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

    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

    VARN_HOST_PARAM* param = nullptr;
    float level = 0.0f;
    bool zone_active = false;
    juce::Image image;
    GUI_Exchange* exchange = nullptr;
    float blink_phase = 0.0f;
    int drag_kind = 0; // 0 envelope destination, 1 LFO destination, 8 LFO light, 9 envelope light, -1 none
    bool marked = false;
    bool hovered = false;
    int hover_control = 0;
    int index = 0;
    bool dimmable = false;
};
