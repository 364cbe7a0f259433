#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

class KNOB;

// The information bar above the central area: the page title, the value text of the control
// being moved, the OSC 1 frame-position slider, the preset name and drag hints. In priority: the
// drag hint, then the value text, then the page's own text.
//
// Dragging the frame slider leaves the new position for the window's timer, which tells the
// engine; it also moves the frame-start knob's host parameter inside one host gesture, from the
// press to the release, as a drag of that knob would.
class INFO_BARRE : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    explicit INFO_BARRE(GUI_Exchange* exchange);
    ~INFO_BARRE() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

    // The frame-start knob whose host parameter the slider moves (the window's knob 28).
    static constexpr int kFrameStartKnob = 28;
    // The slider's press area (inclusive) and its travel in pixels.
    static constexpr int kSliderLeft = 120, kSliderRight = 292, kSliderTop = 3, kSliderBottom = 15;
    static constexpr float kSliderTravel = 170.0f;

    // What the bar shows now: a text, the number drawn after it (-1 none) and whether the frame
    // slider shows.
    struct Line
    {
        juce::String text;
        int number = -1;
        bool slider = false;
    };
    Line shown_line() const;
    // Width in pixels of the slider's bar for the frame position (its fraction above 1).
    int slider_bar_width() const;

    // Draws `text`, followed by `number` in decimal when it is 0 or more, left in the bar.
    void RV_Print_RED(const char* text, int number, juce::Graphics& g);

    juce::Image background_image;
    int page = 0;
    bool preset_modified = false;
    bool oscillator_on = false;
    bool drag_hint = false;
    juce::HeapBlock<char> preset_name; // zero-terminated, null when none
    juce::HeapBlock<char> info_text;
    float frame_position = 0.0f;
    int frame_count = 10;
    float slider_value = -1.0f;
    bool slider_moved = false;
    bool slider_dragging = false;
    GUI_Exchange* exchange = nullptr;

private:
    KNOB* frame_start_knob() const;
    juce::Component::SafePointer<KNOB> gesture_knob; // from a slider press to its release
};
