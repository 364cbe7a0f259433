#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"
#include "gui/GUI_Exchange.h"
#include "gui/Gui_Services.h"
#include "gui/Zendra_Look_And_Feel.h"

class KNOB;
class OC_SEL;
class DESTINATION;
class ON_OFF;
class ZONE;
class OC_LFO_LIGHT;
class LFO_Graphic_Visualizer;
class Tube_Animation;
class FRAME_NUMBER;
class LFO_SCREEN;
class INFO_BARRE;
class MAIN_SCREEN;
class MAIN_SCREEN_SELECT;
class MASTER_LIGHT;
class PRESET_CHOOSER;
class C_LFO_Arrows;
class Input_Value;
class ENV_SCREEN;
class OPTION_SCREEN;
class MIDI_SCREEN;
class PRESET_SCREEN;
class TQ_Button;
class HOLD_BUTTON;
class LFO_Animation;
class Frame_View_Animation_Little;
class ProgressBarThread;

// A bounded record of the editor codes an editor executed since it opened or since clear(): how
// often each code arrived, how many arrived in all, and the order of the first kOrderKept. Its
// size is fixed, however long the editor stays open.
class Executed_Codes
{
public:
    static constexpr int kOrderKept = 1024;

    void add(int32_t code)
    {
        if (code < kFirstEditorCode || code > kLastEditorCode) return;
        if (arrived_ < kOrderKept) order_[static_cast<size_t>(arrived_)] = code;
        ++arrived_;
        ++counts_[static_cast<size_t>(code - kFirstEditorCode)];
    }
    void clear()
    {
        arrived_ = 0;
        counts_.fill(0);
    }

    int64_t arrived() const { return arrived_; }
    bool empty() const { return arrived_ == 0; }
    // The code that arrived i-th (0 = first); 0 for an index at or past kOrderKept or arrived().
    int32_t in_order(int64_t i) const
    {
        return i >= 0 && i < arrived_ && i < kOrderKept ? order_[static_cast<size_t>(i)] : 0;
    }
    int64_t count(int32_t code) const
    {
        if (code < kFirstEditorCode || code > kLastEditorCode) return 0;
        return counts_[static_cast<size_t>(code - kFirstEditorCode)];
    }

private:
    int64_t arrived_ = 0;
    std::array<int32_t, kOrderKept> order_{};
    std::array<int64_t, kLastEditorCode - kFirstEditorCode + 1> counts_{};
};

// The root of the editor window: 850 x 558, owner of every panel, control, light and screen,
// placed from the layout tables. It shares one table block with its children and takes part in
// the command exchange through its own poster and those of its posting controls.
class Zendra_Synth_GUI : public juce::Component, public juce::Timer, public POST_COMMAND, public juce::Button::Listener
{
public:
    static constexpr int kKnobSlots = 76;
    static constexpr int kControls = 56;
    static constexpr int kModeSelectors = 23;
    static constexpr int kDestinations = 6;
    static constexpr int kSelectorLights = 23;
    static constexpr int kZones = 14;
    static constexpr int kOverlayButtons = 5;
    static constexpr int kTooltipCount = 153;
    static constexpr int kOverlayWidth = 47;
    static constexpr int kOverlayHeight = 37;

    explicit Zendra_Synth_GUI(std::vector<VARN_HOST_PARAM*>* params);
    ~Zendra_Synth_GUI() override;

    void mouseMove(const juce::MouseEvent&) override {}
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    bool keyStateChanged(bool) override { return false; }
    void modifierKeysChanged(const juce::ModifierKeys&) override {}
    void resized() override;
    void handleCommandMessage(int id) override;
    void timerCallback() override;
    void buttonClicked(juce::Button*) override {}

    // Executes the engine's records in order; deletes none of them. What a case keeps of a record
    // it takes out of the record (see post_take.h), so the caller's delete frees the rest.
    void COMMAND_execute_GUI_POST(std::vector<COMMAND_POST*>* batch);
    // True while the executor walks a batch: the editor's pump skips its pass meanwhile.
    bool walk_in_progress() const { return walking; }

    // Installs a dropped data archive in the background worker, behind its progress window;
    // ignored while a worker exists. Returns at once; the timer collects the finished worker.
    void extract_ZendraSynth_data(juce::String& zipPath);
    // Whether a started worker shows its progress window (tests run it without one).
    bool show_worker_window = true;

    // Shows only the shown LFO's (envelope's) send knobs and selectors.
    void LFO_Set_Visible_Or_Invisible();
    void ADHSR_Set_Visible_Or_Invisible();
    // Clears every help text, then sets all 153 when tooltips are on.
    void Init_Tool_Tips();
    // The 153 controls that carry a help text, each with its text, in a fixed order.
    std::vector<std::pair<juce::SettableTooltipClient*, juce::String>> tooltip_table() const;

    // Every posting component's poster, in the order the editor drains them (the root's own first).
    void for_each_poster(const std::function<void(POST_COMMAND&)>& fn);

    // Where the overlay of a w x h control at (x, y) sits for an overlay side code.
    static juce::Point<int> overlay_place(int x, int y, int w, int h, int side);

    // Posting controls, drained by the editor's exchange in this order. Empty slots are skipped.
    POST_COMMAND* knob_posters[kKnobSlots] = {};
    POST_COMMAND* mode_selector_posters[kModeSelectors] = {};
    POST_COMMAND* destination_posters[kDestinations] = {};
    POST_COMMAND* frame_number_poster = nullptr;
    POST_COMMAND* selector_light_posters[kSelectorLights] = {};
    POST_COMMAND* zone_posters[kZones] = {};
    POST_COMMAND* switch_posters[kZones] = {};
    POST_COMMAND* option_page_poster = nullptr;
    POST_COMMAND* preset_chooser_poster = nullptr;

    // The codes executed (inspected by the exchange tests).
    Executed_Codes executed_codes;

    Zendra_Look_And_Feel look_and_feel;
    std::vector<VARN_HOST_PARAM*>* host_params = nullptr;
    int info_text_countdown = -1;
    int shown_envelope = 0;
    int shown_lfo = 0;
    bool tooltips_on = false;
    KNOB* knob_component[kKnobSlots] = {};
    juce::Component* oc_component[kControls] = {};
    OC_SEL* oc_selector[kControls] = {};
    DESTINATION* destination_box[kDestinations] = {};
    ON_OFF* zone_switch[kZones] = {};
    ZONE* zone_component[kZones] = {};
    ProgressBarThread* import_thread = nullptr;
    int thread_mode = -1;
    std::unique_ptr<LFO_Graphic_Visualizer> knob_overlay[kKnobSlots];
    std::unique_ptr<LFO_Graphic_Visualizer> oc_overlay[kControls];
    OC_LFO_LIGHT* light_component[kSelectorLights] = {};
    juce::Image skin_image;
    juce::Image randomizer_image;
    char* save_folder_path = nullptr; // 512 bytes, owned
    char timer_text[512] = {};
    juce::TooltipWindow tooltip_window{nullptr, 700};
    GUI_Exchange* exchange = nullptr;

    // The named direct children (owned through `children`).
    Tube_Animation* tube_display = nullptr;
    FRAME_NUMBER* frame_number = nullptr;
    LFO_SCREEN* lfo_screen = nullptr;
    INFO_BARRE* info_bar = nullptr;
    MAIN_SCREEN* main_screen = nullptr;
    MAIN_SCREEN_SELECT* page_selector = nullptr;
    MASTER_LIGHT* master_light[2] = {};
    PRESET_CHOOSER* preset_chooser = nullptr;
    juce::TextButton* text_button = nullptr;
    C_LFO_Arrows* arrow_pad = nullptr;
    LFO_Graphic_Visualizer* lfo_visualizer = nullptr;
    Input_Value* value_entry = nullptr;
    ENV_SCREEN* env_screen = nullptr;
    OPTION_SCREEN* option_screen = nullptr;
    MIDI_SCREEN* midi_screen = nullptr;
    PRESET_SCREEN* preset_screen = nullptr;
    TQ_Button* overlay_button[kOverlayButtons] = {};
    HOLD_BUTTON* hold_button = nullptr;
    LFO_Animation* lfo_animation = nullptr;
    Frame_View_Animation_Little* small_preview = nullptr;

    // Hover marks of the title strip (kept by the timer).
    bool hover_randomizer = false;
    bool hover_title = false;
    bool hover_link = false;
    // The maker's web page; empty draws no link on the title strip.
    juce::String maker_url;

    // State the engine's records set and the timer reads.
    int shown_page = 0; // 0 oscillator, 1 envelope, 2 options, 3 MIDI learn, 4 presets
    bool trace_follow = false;
    bool preset_modified = false;
    bool destination_drag = false;
    bool lfo_slot_drag = false;
    bool oscillator_on = false;
    // The index of the last frame-tool request (operation, import mode or movie).
    int last_tool_index = 0;
    // Ticks modulo 77: the rescan marker is looked for whenever it is 0.
    int tick_counter = 0;
    static constexpr int kMarkerCheckTicks = 77;
    // A gesture on the frame-position knob's host parameter, begun by an information-bar slider
    // drag and ended when the drag ends.
    bool slider_gesture_open = false;

    Gui_Services services;

    // Preset dialogs: save the sound (posts 636) or open a preset file (posts 633), each starting in
    // the chooser's folder; the warning shown after a load of a file from 2016 or before.
    void save_preset();
    void open_preset();
    void old_preset_warning(const juce::String& path);
    // Where the preset dialogs start: the chooser's folder (and preset) in the Presets folder.
    juce::File preset_dialog_start() const;
    // The effect-preset menu of kind 0 multi-effect, 1 delay, 2 reverb, 3 all effects: the folder's
    // files of that kind load (624), its last item saves (623) through the save dialog.
    void Effect_Preset_Menu(int kind);
    // The effect-preset save dialog for a pattern such as "*.rvb"; `done` receives 1 and the chosen
    // path with the pattern's extension forced on, or -1 (cancelled, refused or not confirmed).
    void CP_GetSaveFile(const char* pattern, std::function<void(int result, const juce::String& path)> done);
    // Effect-preset paths travel in 1,024-byte texts.
    static constexpr size_t kEffectPresetPathBytes = 1024;

private:
    // One record of a batch; false when it was skipped (and keeps its valid flag).
    bool execute_post(COMMAND_POST& post);
    void execute_control_value(const COMMAND_POST& post);
    void execute_zone_state(int zone, bool state);
    // The modulation marks of one knob, control or light (blink tables and single refreshes).
    struct Blink
    {
        int blinking = 0;
        int modulated = 0;
        float level = 0.0f;
        int kind = 0;
        double position = 0.0;
        const float* trace = nullptr;
        const char* letters = nullptr;
    };
    void apply_knob_blink(int knob, const Blink& b);
    void apply_control_blink(int control, const Blink& b);
    void apply_light_blink(int light, const Blink& b);
    // The overlay part of a refresh; returns whether the trace value is to be shown (entry i).
    bool apply_overlay(LFO_Graphic_Visualizer* overlay, const Blink& b, int& entry);
    void execute_blink_post(COMMAND_POST& post);
    void execute_folder_listing(COMMAND_POST& post);
    void execute_preset_lists(COMMAND_POST& post);
    void execute_options(COMMAND_POST& post);
    void execute_midi_learn(COMMAND_POST& post);
    void execute_worker_start(COMMAND_POST& post);
    void execute_frame_drawing(COMMAND_POST& post);
    void execute_page(int page);
    void set_info_preset_name(const char* name);

    // Timer steps.
    void check_rescan_marker();
    void collect_worker();
    void post_frame_view_events();
    void follow_pointer();
    void serve_midi_learn_edit();
    void count_down_value_text();
    void serve_info_slider();
    void end_slider_gesture();
    bool serve_root_buttons();
    bool serve_preset_bar_code();
    void serve_preset_requests();
    void serve_tool_action();
    void show_small_preview();

    bool walking = false;
    std::unique_ptr<juce::FileChooser> sound_chooser;
    std::unique_ptr<juce::FileChooser> effect_preset_chooser;
    void post_effect_preset(int code, int kind, const juce::String& path);

    // Preset browser and dialogs (Zendra_Synth_GUI_presets.cpp).
    void connect_preset_browser();
    void save_preset_as(const juce::File& file);
    void open_preset_file(const juce::File& file);
    void refuse_long_path(const juce::String& path);
    void execute_save_failure(const COMMAND_POST& post);
    std::unique_ptr<juce::FileChooser> preset_dialog;

    // Adds a child as visible, in creation (= stacking) order, and keeps it.
    template <typename T> T* add_child(std::unique_ptr<T> child, const juce::Rectangle<int>& bounds, int focus_order);
    void fill_tables();
    void create_children();
    void fill_pointer_arrays();

    // Direct children in creation order; reset front to back on teardown.
    std::vector<std::unique_ptr<juce::Component>> children;
};

// Builds a window with the given host parameters (the vector must hold 110 records, which may be
// null), lays it out, and returns a snapshot of the whole window.
juce::Image snapshot_window(std::vector<VARN_HOST_PARAM*>* params);
