#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "engine/VARN_HOST_PARAM.h"

// The value-entry panel a knob shows in a dialog: a slider with an editable text box, joined to
// the knob's float host parameter.
class Input_Value : public juce::Component, public juce::Slider::Listener
{
public:
    // The panel's own content size when shown in a dialog.
    static constexpr int kContentWidth = 300;
    static constexpr int kContentHeight = 140;

    explicit Input_Value(VARN_HOST_PARAM* record);
    ~Input_Value() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged(juce::Slider*) override {}

    // Joins the slider to the record's float parameter (none without one); the value dialog calls
    // it when it opens.
    void attach(VARN_HOST_PARAM* record);

    VARN_HOST_PARAM* param = nullptr;
    juce::Slider slider{"new slider"};
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};
