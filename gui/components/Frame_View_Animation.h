#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/GUI_Exchange.h"

// The drawing of the current OSC 1 frame with the pen over it; it records mouse events that the
// window's timer turns into frame-view commands.
class Frame_View_Animation : public juce::Component
{
public:
    static constexpr int kPoints = 298;

    explicit Frame_View_Animation(GUI_Exchange* exchange);
    // The handlers merge into one mouse record until the timer takes it: a move after a press
    // keeps the press.
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    std::unique_ptr<float[]> points; // y in pixels, kPoints of them; null until the engine sends some
    int point_step = 1;
    int pen_tool = 0;
    float pen_x = 0.0f, pen_y = 0.0f, pen_size = 0.0f;
    bool pen_shown = false;
    bool view_enabled = false;

    bool mouse_event = false, mouse_moved = false;
    int mouse_x = 0, mouse_y = 0;
    bool left_down = false, right_down = false, left_up = false, right_up = false;
    bool mouse_entered = false, mouse_exited = false, shift_held = false;
    GUI_Exchange* exchange = nullptr;

private:
    // A press (or release) of the left button, or of the right one (Ctrl with the left counts as
    // right): the record's button flags, position and Shift.
    void record_button(const juce::MouseEvent& e, bool press);
};
