#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/GUI_Exchange.h"

class Frame_View_Animation;

// The frame page's background with the hint for dropping sound files; owns the frame view.
class Frame_View_Background : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Frame_View_Background(GUI_Exchange* exchange);
    ~Frame_View_Background() override;
    void paint(juce::Graphics& g) override;

    std::unique_ptr<Frame_View_Animation> frame_view;
    juce::Image image;
};
