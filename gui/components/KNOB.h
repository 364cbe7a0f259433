#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"
#include "gui/GUI_Exchange.h"

class Input_Value;

// One rotary knob of the window (slot 0..75), drawn from a 64-frame filmstrip: frame 0 the
// minimum, 31 the centre, 63 the maximum, neighbouring frames cross-faded. It edits its host
// parameter and tells the engine through its own poster; the engine's answers set its fields.
//
// A left press opens a host change gesture that its release closes; a drag is absolute from the
// press point (225 pixels span the whole range). Right-click, ctrl+left-click and double-click
// set the default outside any gesture. Shift+left-click opens the value-entry dialog, which runs
// no modal loop. While the engine arms the knob as a drop target, its 10 ms timer reports
// whether the pointer is inside.
class KNOB : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    static constexpr float kDragPixelsPerRange = 225.0f;

    KNOB(bool small, int index, GUI_Exchange* exchange, VARN_HOST_PARAM* record);
    ~KNOB() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    // The knob whose layout entries (width, strip row) this one draws with: knobs of the hidden
    // LFOs and envelopes share those of the first.
    static int layout_row(int knob);
    // Frame position 0..63 for a shown value 0..1.
    static float frame_position(float shown);

    // The framework parameter of the record (its choice, float or other parameter, the first
    // set), null without one.
    juce::AudioProcessorParameter* host_parameter() const;
    // Host access: a gesture opened here is closed once; setting notifies the host. Without a
    // parameter they do nothing.
    void begin_host_gesture();
    void set_host_parameter(float v);
    void end_host_gesture();
    bool host_gesture_open() const { return gesture_open; }

    // Host parameter number of the knob's slot (-1 none).
    int param_number() const;
    // The title of the value dialog: the host parameter's name.
    juce::String value_dialog_title() const;
    // Shows the value-entry panel joined to the float parameter in a dialog (nothing without
    // one); the panel lets go of the parameter when the dialog closes.
    void open_value_dialog();

    int index = 0;
    VARN_HOST_PARAM* record = nullptr;
    bool zone_dimmable = false;
    bool hover = false;
    bool small = false;
    float value = 0.0f;
    GUI_Exchange* exchange = nullptr;
    juce::Image strip_45, strip_32, strip_wheel;
    bool zone_on = false;
    float blink_level = 0.0f;
    int drag_kind = 0; // 1 LFO send, 0 envelope send, 2 MIDI-learn page, -1 none
    bool blinking = false;
    bool drop_hover = false;
    int pressed_knob = -1;
    int press_x = 0, press_y = 0;
    float press_value = 0.0f;
    float trace_value = 0.0f;
    bool trace_value_shown = false;
    std::unique_ptr<Input_Value> value_panel;
    juce::Component::SafePointer<juce::Component> value_dialog; // while the dialog is open

private:
    // Sets the default outside any gesture (one a press of the same click opened is closed
    // first) and tells the engine; the shown value waits for the engine's echo.
    void reset_to_default();
    void post_knob(int code, float f1);
    void value_dialog_closed();

    bool gesture_open = false;
};
