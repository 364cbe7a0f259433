#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/GUI_Exchange.h"

// The tube picture, glowing with the tube's level (eight 140 x 111 frames, cross-faded).
class Tube_Animation : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Tube_Animation(GUI_Exchange* exchange);
    ~Tube_Animation() override;
    void paint(juce::Graphics& g) override;

    juce::Image frames_image;
    bool tube_active = false;
    float tube_level = 0.0f;
    GUI_Exchange* exchange = nullptr;
};
