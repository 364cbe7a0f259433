#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"
#include "gui/components/TQ_Button.h"

// The one-line preset browser: folder name and preset name, each with two arrows. It keeps its
// own copy of the folder and preset lists, which the engine's answers fill.
class PRESET_CHOOSER : public juce::Component,
                       public juce::SettableTooltipClient,
                       public POST_COMMAND,
                       public juce::Timer,
                       public juce::Button::Listener
{
public:
    static constexpr int kFolderSlots = 64;
    static constexpr int kPresetSlots = 1024;
    static constexpr int kNameBytes = 256;

    explicit PRESET_CHOOSER(GUI_Exchange* exchange);
    ~PRESET_CHOOSER() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override {}
    void buttonClicked(juce::Button*) override {}

    juce::HeapBlock<char> base_path; // the Presets folder, ending in "/"; null until known
    juce::String separator = "/";
    juce::String shown_preset_name = "Untitled";
    juce::String shown_folder_name = "None";
    char listed_folder_path[kNameBytes] = {};
    bool save_requested = false;
    bool folder_changed = false;
    bool modified_mark = false;
    int preset_count = -1;
    int folder_count = -1;
    int folder_index = -1;
    int preset_index = 0;
    char folder_names[kFolderSlots][kNameBytes] = {};
    char preset_names[kPresetSlots][kNameBytes] = {};
    std::unique_ptr<TQ_Button> folder_previous_button, folder_next_button, preset_previous_button, preset_next_button;
    GUI_Exchange* exchange = nullptr;
};
