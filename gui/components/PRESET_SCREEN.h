#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"

// Page 4 of the central area: the preset list under its title bar.
class PRESET_SCREEN : public juce::Component
{
public:
    PRESET_SCREEN();
    ~PRESET_SCREEN() override;
    void paint(juce::Graphics& g) override;

    juce::Image background_image;
    std::unique_ptr<PRESET_SCREEN_Bar> bar;
    std::unique_ptr<PRESET_SCREEN_Draw> list;
};
