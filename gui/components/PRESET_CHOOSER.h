#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"
#include "gui/components/TQ_Button.h"

// The one-line preset browser: folder name and preset name, each with two arrows. It keeps its
// own copy of the folder and preset lists, which the engine's answers fill, steps through them,
// offers both as menus and loads a preset by posting its path (633). Names in the lists are whole
// (a preset's file name without ".zdr", a folder's whole name), so the paths built from them name
// the files listed; only what is drawn is shortened.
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
    // A posted path with its terminator.
    static constexpr int kPostedPathBytes = 256;

    explicit PRESET_CHOOSER(GUI_Exchange* exchange);
    ~PRESET_CHOOSER() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}
    void paint(juce::Graphics& g) override;
    void resized() override {}
    void timerCallback() override;
    void buttonClicked(juce::Button*) override {}

    // Previous / next folder (lists its presets; loads nothing) and previous / next preset (posts 633).
    void FOLDER_UP();
    void FOLDER_DOWN();
    void PRESET_UP();
    void PRESET_DOWN();
    // The folder menu; the choice arrives later, on the message thread.
    void RV_PRESET_FUNCTIONS_MENU_FOLDER();
    // Lists the ".zdr" files of a folder (its path ends with "/") into `preset_names`.
    void Update_Preset_List(const char* folderPath);
    // Lists the folders of the Presets folder `base_path` into `folder_names`; with none,
    // `folder_count` and `folder_index` become -1.
    void List_Preset_Folders();
    // "folder" or "folder/preset.zdr" for the selection; empty with no folder selected.
    juce::String get_folder_name() const;

    // The file of preset p of the selected folder; an empty text when there is none or when its
    // path does not fit a posted path (then `refused` is told).
    juce::String preset_path(int p) const;
    // The path of folder f of `base_path`, ending with "/"; empty when there is none.
    juce::String folder_path(int f) const;
    // A name as drawn: cut at a full stop that is fourth from its end ("Pad.old" shows as "Pad").
    static juce::String display_name(const juce::String& name);

    // Told after a preset's 633 was posted (the old-preset warning), and of a request refused
    // because its path is too long. The window connects both.
    std::function<void(const juce::String& path)> after_load_posted;
    std::function<void(const juce::String& message)> refused;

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
    // Entries found past the slots (or with names too long for one); the menus say so.
    int folders_not_listed = 0;
    int presets_not_listed = 0;
    char folder_names[kFolderSlots][kNameBytes] = {};
    char preset_names[kPresetSlots][kNameBytes] = {};
    std::unique_ptr<TQ_Button> folder_previous_button, folder_next_button, preset_previous_button, preset_next_button;
    GUI_Exchange* exchange = nullptr;

private:
    // Selects folder f: lists it, shows its name, clears the preset and raises `folder_changed`.
    void choose_folder(int f);
    // Selects preset p, shows it and posts its load.
    void load_preset(int p);
    void preset_menu();
};
