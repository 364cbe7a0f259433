#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The envelope page's title bar, naming the shown envelope.
class ENV_SCREEN_Bar : public juce::Component
{
public:
    ENV_SCREEN_Bar() = default;
    void paint(juce::Graphics& g) override;

    int envelope = 0;
};
