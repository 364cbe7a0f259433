#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/components/ENV_SCREEN_Animation.h"
#include "gui/components/ENV_SCREEN_Bar.h"
#include "gui/components/ENV_SCREEN_Draw.h"

// Page 1 of the central area: the envelope picture with the curves and the title bar.
class ENV_SCREEN : public juce::Component, public juce::SettableTooltipClient
{
public:
    ENV_SCREEN();
    ~ENV_SCREEN() override;

    void paint(juce::Graphics& g) override;

    juce::Image page_image;
    std::unique_ptr<ENV_SCREEN_Bar> bar;
    std::unique_ptr<ENV_SCREEN_Draw> draw;
    std::unique_ptr<ENV_SCREEN_Animation> animation;
};
