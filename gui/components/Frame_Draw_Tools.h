#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/GUI_Exchange.h"

// The strip under the OSC 1 frame view: ten drawing-tool cells, the frame-operations and import
// menus and the movie arrows and menu. Choices wait in `pending_action` for the window's timer.
class Frame_Draw_Tools : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Frame_Draw_Tools(GUI_Exchange* exchange);
    ~Frame_Draw_Tools() override;
    void paint(juce::Graphics& g) override;

    juce::HeapBlock<char> movies_path; // the Movies folder, ending in "/"; null until known
    char movie_path[1024] = {};
    int selected_tool = 0;
    float draw_size_value = 0.0f;
    int pending_action = -1;
    juce::Image image;
    GUI_Exchange* exchange = nullptr;
};
