#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An empty layer over the envelope drawing; it draws nothing and its timer never runs.
class ENV_SCREEN_Animation : public juce::Component, public juce::Timer
{
public:
    ENV_SCREEN_Animation();
    void paint(juce::Graphics&) override {}
    void timerCallback() override {}
};
