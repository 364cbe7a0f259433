#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/GUI_Exchange.h"

class Frame_View_Background;
class Frame_Draw_Tools;

// Page 0 of the central area: the OSC 1 frame view and its tool strip.
class MAIN_SCREEN : public juce::Component
{
public:
    explicit MAIN_SCREEN(GUI_Exchange* exchange);
    ~MAIN_SCREEN() override;

    std::unique_ptr<Frame_View_Background> frame_view_background;
    std::unique_ptr<Frame_Draw_Tools> frame_draw_tools;
};
