#include "gui/components/PRESET_CHOOSER.h"

#include "gui/components/paint_support.h"

PRESET_CHOOSER::PRESET_CHOOSER(GUI_Exchange* shared) : exchange(shared)
{
    setSize(200, 30);
    folder_previous_button = std::make_unique<TQ_Button>(1);
    folder_next_button = std::make_unique<TQ_Button>(2);
    preset_previous_button = std::make_unique<TQ_Button>(1);
    preset_next_button = std::make_unique<TQ_Button>(2);
    addAndMakeVisible(folder_previous_button.get());
    addAndMakeVisible(folder_next_button.get());
    addAndMakeVisible(preset_previous_button.get());
    addAndMakeVisible(preset_next_button.get());
    folder_previous_button->setBounds(0, 2, 13, 13);
    folder_next_button->setBounds(75, 2, 13, 13);
    preset_previous_button->setBounds(96, 2, 13, 13);
    preset_next_button->setBounds(208, 2, 13, 13);
}

PRESET_CHOOSER::~PRESET_CHOOSER()
{
    stopTimer();
}

void PRESET_CHOOSER::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(14.0f, true, 0.7f));
    const juce::String preset = modified_mark ? "*" + shown_preset_name + "*" : shown_preset_name;
    g.drawText(preset, 112, 0, 96, getHeight(), juce::Justification::centred, true);
    g.drawText(shown_folder_name, 16, 0, 60, getHeight(), juce::Justification::centred, false);
}
