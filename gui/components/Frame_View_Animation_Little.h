#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A 35-point miniature of the frame drawing (the window gives it no height of its own).
class Frame_View_Animation_Little : public juce::Component
{
public:
    static constexpr int kPoints = 35;

    Frame_View_Animation_Little();
    void paint(juce::Graphics& g) override;

    float preview_points[kPoints] = {};
    bool has_points = false;
    bool preview_enabled = false;
};
