#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// Page 2 of the central area: the scrolling list of options, 14-pixel lines with a label and a
// value each, read from the option mirror of the shared tables.
class OPTION_SCREEN : public juce::Component, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    static constexpr int kLineHeight = 14;
    static constexpr int kUsedSlots = 243;

    explicit OPTION_SCREEN(GUI_Exchange* exchange);
    ~OPTION_SCREEN() override;
    void paint(juce::Graphics& g) override;

    // The slot shown on list line `line` (0 when none: an empty record stands for it).
    int slot_of_line(int line) const;
    // The first line drawn and the top of that line, for the current scroll position.
    void first_line(int& line, int& top) const;
    juce::String value_text(const Option_type& o) const;

    juce::Image thumb_image;
    GUI_Exchange* exchange = nullptr;
    char chosen_path[1024] = {};
    bool thumb_dragging = false;
    float thumb_drag_start_scroll = 0.0f;
    int thumb_drag_start_y = 0;
    int edited_slot = -1;
    float scroll_position = 0.0f;

private:
    bool counts_as_heading(int line) const;
};
