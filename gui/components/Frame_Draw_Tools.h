#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "gui/GUI_Exchange.h"

// The strip under the OSC 1 frame view: ten cells that choose the drawing tool (other control 29),
// the frame-operations and import menus and the movie arrows and menu. It has no poster: choices
// wait in `pending_action` for the window's timer, which turns them into commands (581, 642-647).
// Menus open without waiting (control_seams::show_menu); the choice arrives later.
class Frame_Draw_Tools : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Frame_Draw_Tools(GUI_Exchange* exchange);
    ~Frame_Draw_Tools() override;
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void paint(juce::Graphics& g) override;
    void resized() override {}

    // The movie menu: the "*.zmv" files of `movies_path` in the folder's own order, in submenus of
    // 50 when there are more; a warning when there is none.
    void RV_Function_Menu_OSC1_MENU_FRAME();

    // Pending actions the timer reads: 1 a tool cell, 100-111 frame operations, 200-202 imports,
    // 300 random movie (Shift on an arrow), 301 previous, 302 next, 1000 + k movie file k.
    static constexpr int kToolCell = 1;
    static constexpr int kFirstOperation = 100;
    static constexpr int kFirstImport = 200;
    static constexpr int kRandomMovie = 300;
    static constexpr int kPreviousMovie = 301;
    static constexpr int kNextMovie = 302;
    static constexpr int kFirstMovieFile = 1000;
    static constexpr int kMoviesPerSubmenu = 50;
    // Movie paths travel to the engine in 256-byte texts.
    static constexpr size_t kMoviePathLimit = 255;

    juce::HeapBlock<char> movies_path; // the Movies folder, ending in "/"; null until known
    char movie_path[1024] = {};
    int selected_tool = 0; // the engine's draw tool 0-9 (505 for control 29, 540)
    float draw_size_value = 0.0f;
    int pending_action = -1;
    juce::Image image;
    GUI_Exchange* exchange = nullptr;

    // Shows a warning without waiting (the window routes it to its alert service).
    std::function<void(const juce::String& title, const juce::String& message)> warn;

private:
    void choose_movie(const juce::File& file, int k);
};
