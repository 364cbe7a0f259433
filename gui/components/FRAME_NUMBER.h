#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// The number of the OSC 1 frame being played, over the panel; also the drop target of the frame
// position (control 27) while a send is dragged.
class FRAME_NUMBER : public juce::Component, public juce::Timer, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    FRAME_NUMBER();
    ~FRAME_NUMBER() override;
    void paint(juce::Graphics& g) override;
    // The drop-target poll of control 27: 587 on every tick while armed with the pointer inside,
    // one 588 after it left.
    void timerCallback() override;

    // The frame shown for a position (any real, wrapped into 0..1) and a frame count.
    static int shown_frame(float position, int count);

    bool section_enabled = false;
    int frame_count = 10;
    float frame_position = 0.0f;
    int control_index = 27;
    float blink_level = 0.0f;
    int drag_kind = 0;
    bool modulated_mark = false, blinking_mark = false, drop_hover = false;
    juce::Image skin;
};
