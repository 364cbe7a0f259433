#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/GUI_Exchange.h"

// One output level light (channel 0 left, 1 right): eight 18 x 67 frames, cross-faded.
class MASTER_LIGHT : public juce::Component
{
public:
    MASTER_LIGHT(GUI_Exchange* exchange, int channel);
    ~MASTER_LIGHT() override;
    void paint(juce::Graphics& g) override;

    juce::Image frames_image;
    int channel = 0;
    float level_left = 0.0f;
    float level_right = 0.0f;
    GUI_Exchange* exchange = nullptr;
};
