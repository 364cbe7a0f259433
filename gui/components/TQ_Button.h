#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tiny button that posts nothing: a triangular arrow (types 1 left, 2 right, 3 up, 4 down) or an
// invisible overlay over a picture of the skin (type 0). A press raises `clicked`, which its
// owner's timer consumes; the click counts at the press, even when the release falls outside.
class TQ_Button : public juce::Component, public juce::Timer, public juce::SettableTooltipClient
{
public:
    explicit TQ_Button(int type);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool hitTest(int, int) override { return true; }
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override;
    void timerCallback() override {}

    bool clicked = false;
    bool hover = false;
    bool pressed = false;
    int button_type = 0;
    juce::Path arrow;
};
