#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset page's list: 18-pixel rows of the current folder's presets, eight visible, with a
// scroll thumb past eight.
class PRESET_SCREEN_Draw : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kFolderSlots = 64;
    static constexpr int kPresetSlots = 1024;
    static constexpr int kNameBytes = 256;

    PRESET_SCREEN_Draw();
    ~PRESET_SCREEN_Draw() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }

    // A name as the list shows it: upper case, every character other than A-Z, 0-9 and "/" a space.
    static juce::String shown_name(const char* name);

    juce::Image thumb_image;
    juce::HeapBlock<char> base_path;
    juce::String load_path;
    bool load_requested = false;
    int selected_index = -1;
    int preset_count = 0;
    int folder_index = -1;
    float scroll_position = 0.0f;
    bool thumb_dragging = false;
    float drag_start_position = 0.0f;
    int drag_start_y = 0;
    int folder_count = 0;
    char folder_names[kFolderSlots][kNameBytes] = {};
    char preset_names[kPresetSlots][kNameBytes] = {};
    juce::String separator = "/";
};
