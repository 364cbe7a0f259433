#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset page's list: 18-pixel rows of the current folder's presets, eight visible, with a
// scroll thumb past eight.
class PRESET_SCREEN_Draw : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kFolderSlots = 64;
    static constexpr int kPresetSlots = 1024;
    static constexpr int kNameBytes = 256;

    static constexpr int kVisibleRows = 8;
    static constexpr int kScrollBarX = 278;
    // A posted path with its terminator.
    static constexpr int kPostedPathBytes = 256;

    PRESET_SCREEN_Draw();
    ~PRESET_SCREEN_Draw() override;
    void mouseMove(const juce::MouseEvent&) override {}
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    // A row selects its preset and asks the window's timer to load it; the bar right of x = 278
    // scrolls.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override {}

    // The first preset shown and the pixel offset of the rows for the current scroll position.
    struct View
    {
        float s = 0.0f;
        int first = 0;
        int offset = 0;
    };
    View view() const;

    // Told of a row whose path is too long to post (the window connects it).
    std::function<void(const juce::String& message)> refused;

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
    // Presets the folder holds past the slots; a last row says so.
    int presets_not_listed = 0;
};
