/*
 * Builds the page from two child components that it owns, both given the same exchange, and places
 * them at fixed bounds with a three-pixel gap between view and strip.
 */
#include "gui/components/MAIN_SCREEN.h"

#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/Frame_View_Background.h"

MAIN_SCREEN::MAIN_SCREEN(GUI_Exchange* exchange)
{
    frame_view_background = std::make_unique<Frame_View_Background>(exchange);
    frame_draw_tools = std::make_unique<Frame_Draw_Tools>(exchange);
    addAndMakeVisible(frame_view_background.get());
    addAndMakeVisible(frame_draw_tools.get());
    frame_view_background->setBounds(0, 0, 296, 148);
    frame_draw_tools->setBounds(0, 151, 296, 19);
    setSize(600, 400);
}

MAIN_SCREEN::~MAIN_SCREEN()
{
    // Frees the view before the strip; default member destruction would take them in the opposite
    // order.
    frame_view_background.reset();
    frame_draw_tools.reset();
}
