#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "gui/GUI_Exchange.h"

// Page 3 of the central area: explains MIDI learn and shows (and lets the user edit) the binding
// of the selected host parameter. It posts nothing: a drag writes the MIDI-learn mirrors of the
// shared tables and raises `edit_pending`, which the window's timer turns into the edit command.
class MIDI_SCREEN : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Drag
    {
        int mode = -1; // 1 while active
        float start_value = 0.0f;
        int start_y = 0;
    };

    explicit MIDI_SCREEN(GUI_Exchange* exchange);
    ~MIDI_SCREEN() override;
    void paint(juce::Graphics& g) override;
    // Left presses without Ctrl start the drag of the field under the pointer (rows 29..67).
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // One line of white text at (x, y), Latin-1 taken as such.
    void RV_Print(juce::Graphics& g, const char* text, int x, int y);
    static void RV_itoa(int value, char* out);

    juce::Image background_image;
    GUI_Exchange* exchange = nullptr;
    juce::HeapBlock<char> range_low_text;
    juce::HeapBlock<char> range_high_text;
    bool edit_pending = false;
    int shown_learn_state = 0;
    int selected_param = -1;
    Drag controller_drag, channel_drag, low_drag, high_drag{-1, 1.0f, 0};
    bool shift_seen = false, ctrl_seen = false;
    // The modifier keys held now (read while the mutation message is shown); tests script it.
    std::function<juce::ModifierKeys()> current_modifiers = []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };

private:
    void paint_binding(juce::Graphics& g);
    juce::String header_line() const;
    bool has_selection() const { return selected_param >= 0 && selected_param < GUI_Exchange::kParams; }
    void end_drags();
};
