#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

#include "engine/VARN_HOST_PARAM.h"

// The value-entry panel a knob shows in a dialog: a slider with an editable text box, joined to
// the knob's float host parameter while the dialog is open. A joined slider listens to the
// parameter, which hosts set from the audio thread, so the panel lets go of it on closing.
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
    // it when it opens. detach() lets go of the parameter (the record stays).
    void attach(VARN_HOST_PARAM* record);
    void detach() { attachment.reset(); }

    VARN_HOST_PARAM* param = nullptr;
    juce::Slider slider{"new slider"};
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

// How the value dialog opens: as a window that runs no modal loop (the caller returns at once);
// `closed` runs once after the dialog has gone, whichever way it was closed. Gives the dialog
// window, which deletes itself. Tests install a launcher of their own.
namespace value_dialog_seam
{
using Launcher =
    std::function<juce::Component*(juce::DialogWindow::LaunchOptions& options, std::function<void()> closed)>;

Launcher& installed_launcher();
juce::Component* launch(juce::DialogWindow::LaunchOptions& options, std::function<void()> closed);
} // namespace value_dialog_seam
