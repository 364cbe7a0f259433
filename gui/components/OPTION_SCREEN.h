#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// Page 2 of the central area: the scrolling list of options, 14-pixel lines with a label and a
// value each, read from the option mirror of the shared tables. Every edit posts the whole edited
// record (650) through the screen's own poster; the tooltip switch also tells the window (77 on,
// 55 off).
class OPTION_SCREEN : public juce::Component, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    static constexpr int kLineHeight = 14;
    static constexpr int kUsedSlots = 243;

    explicit OPTION_SCREEN(GUI_Exchange* exchange);
    ~OPTION_SCREEN() override;
    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Applies a press (action 1) or a drag step (action 5) at pointer y to option `slot`; returns
    // the slot to keep editing while the button is held, or -1.
    int RV_Function_OPTION(int slot, int action, int y);
    // The list line under y (lines of kind 1 and lines outside the list give -1).
    int line_at(int y) const;
    // Posts 650 with a new copy of option `slot`.
    void post_option(int slot);
    // The file chooser's answer for file-choice option `slot`: `confirmed` with the chosen path.
    void file_chosen(int slot, bool confirmed, const juce::File& file);

    // Opens the chooser for a file-choice option without waiting; `done` runs later on the
    // message thread with (confirmed, file). Tests script it.
    using File_Done = std::function<void(bool confirmed, const juce::File& file)>;
    std::function<void(const juce::File& start, File_Done done)> choose_file;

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
    // Highlights of the records (by slot): under the pointer, and pressed.
    float hover_level[kUsedSlots] = {};
    float pressed_level[kUsedSlots] = {};

private:
    bool counts_as_heading(int line) const;
    std::unique_ptr<juce::FileChooser> chooser;
};
