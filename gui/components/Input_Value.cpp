#include "plugin/host_parameters.h"
#include "gui/components/Input_Value.h"

Input_Value::Input_Value(VARN_HOST_PARAM* record)
{
    addAndMakeVisible(slider);
    slider.setRange(0.0, 1.0, 0.0);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 120, 40);
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::white);
    slider.setColour(juce::Slider::trackColourId, juce::Colour(0x7FDA3E3E));
    slider.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0x7F662626));
    slider.setColour(juce::Slider::textBoxTextColourId, juce::Colours::black);
    slider.setColour(juce::Slider::textBoxHighlightColourId, juce::Colours::red);
    slider.addListener(this);
    slider.setSkewFactor(10.0, false);
    // Joined to its parameter only while the value dialog shows it: an attachment listens to the
    // parameter and would wake the message thread from the audio thread on every host change.
    param = record;
    setBounds(getX(), getY(), kContentWidth, kContentHeight);
}

Input_Value::~Input_Value()
{
    attachment.reset();
    slider.removeListener(this);
}

void Input_Value::attach(VARN_HOST_PARAM* record)
{
    attachment.reset();
    param = record;
    // Records made by the shell carry the framework parameter; a bare engine's records do not.
    const auto* framework = dynamic_cast<const Framework_Host_Param*>(record);
    if (framework != nullptr && framework->float_param != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment>(*framework->float_param, slider, nullptr);
}

void Input_Value::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::lightgrey);
}

void Input_Value::resized()
{
    slider.setBounds(0, 0, getWidth(), juce::roundToInt(getHeight() * 0.7059));
}

namespace value_dialog_seam
{
Launcher& installed_launcher()
{
    static Launcher launcher;
    return launcher;
}

juce::Component* launch(juce::DialogWindow::LaunchOptions& options, std::function<void()> closed)
{
    if (const Launcher& launcher = installed_launcher()) return launcher(options, std::move(closed));
    // The framework's asynchronous form: the window takes input first and deletes itself when
    // dismissed; its callback runs from the message loop, never from a nested one.
    juce::DialogWindow* dialog = options.create();
    dialog->enterModalState(true, juce::ModalCallbackFunction::create([closed](int) { closed(); }), true);
    return dialog;
}
} // namespace value_dialog_seam
