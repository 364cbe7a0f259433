#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A transparent layer over the LFO display: draws the play position and keeps one pending mouse
// action for the window's timer.
class LFO_Animation : public juce::Component, public juce::Timer
{
public:
    LFO_Animation();
    // Each handler overwrites the pending action, except that a drag waits for the timer to take
    // what is pending (drags between two ticks collapse into one).
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

    int shape_index = 0;
    int rate_index = 0;
    float phase = 0.0f;
    float speed = 0.0f;
    bool visible = false;
    bool mouse_pending = false;
    int mouse_code = 0; // 604 press, 605 right or ctrl press, 606 drag, 607 release
    int mouse_x = 0, mouse_y = 0;
};
