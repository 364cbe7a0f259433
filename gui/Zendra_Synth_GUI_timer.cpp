// The window's 5 ms input pump: the requests the flag-only children left, the fixed refresh
// requests, the rescan marker, the finished worker and the pointer over the title strip.
#include "gui/Zendra_Synth_GUI.h"

#include "engine/command_codes.h"
#include "formats/bounded_text.h"
#include "gui/ProgressBarThread.h"
#include "gui/components/C_LFO_Arrows.h"
#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/Frame_View_Animation.h"
#include "gui/components/Frame_View_Animation_Little.h"
#include "gui/components/Frame_View_Background.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Animation.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"
#include "gui/components/TQ_Button.h"
#include "plugin/host_parameters.h"

namespace
{
// Requests of the preset screen's title bar, served by the chooser and the preset dialogs.
enum Preset_Bar_Code : int
{
    // The values have to match what the bar leaves in pending_code, since serve_preset_bar_code
    // switches on them directly.
    kFolderUp = 626,
    kFolderDown = 627,
    kFolderMenu = 629,
    kPresetDown = 630,
    kPresetUp = 631,
    kSaveAsNew = 636,
    kSaveVariation = 637,
    kSaveReplace = 638,
    kOpenPreset = 639,
};
// Frame-tool strip actions.
constexpr int kToolDrawTool = 1;
// An action code holds both a kind and an index: the range gives the kind, and the distance from
// its start gives the index. Code 207, for example, is import mode 7. The ranges must not overlap,
// because serve_tool_action tests them in turn.
constexpr int kFirstFrameOperation = 100, kLastFrameOperation = 199;
constexpr int kFirstImportMode = 200, kLastImportMode = 299;
constexpr int kFirstMovieStep = 300, kLastMovieStep = 303;
constexpr int kFirstMovieFile = 1000;
constexpr int kDrawToolControl = 29;
constexpr int kFramePositionKnob = 28;
constexpr size_t kPostedPathBytes = 256;

// Calling an empty std::function throws, so a service that was not connected is skipped here.
void call(const std::function<void()>& f)
{
    if (f) f();
}
} // namespace

// One pass over everything that waits to be sent. The children only leave flags and values; the
// serving steps clear a flag as they take it, so one request is not posted again on the next tick.
// Requests left twice between two ticks collapse into one, carrying the latest values.
void Zendra_Synth_GUI::timerCallback()
{
    check_rescan_marker();
    collect_worker();
    post_frame_view_events();
    if (lfo_animation != nullptr && lfo_animation->mouse_pending)
    {
        lfo_animation->mouse_pending = false;
        // The coordinates are shifted by 2 on both axes, so a mouse_x of 10 is posted as 12.
        POST(true, lfo_animation->mouse_code, 0, 0, 0, 0, 0, 0, 0, lfo_animation->mouse_x + 2,
             lfo_animation->mouse_y + 2, 0, nullptr, nullptr, nullptr);
    }
    const juce::ModifierKeys keys = services.modifier_keys ? services.modifier_keys() : juce::ModifierKeys();
    // Posted on every tick, changed or not, so the receiver needs no key events. Without the
    // service all three keys count as released.
    POST(true, cmd::ModifierKeys, 0, 0, 0, 0, 0, 0, 0, keys.isAltDown() ? 1 : 0, keys.isCtrlDown() ? 1 : 0,
         keys.isShiftDown() ? 1 : 0, nullptr, nullptr, nullptr);
    for (int code :
         {cmd::RequestLevelMeters, cmd::RequestTubeAnimation, cmd::RefreshFrameView, cmd::LightsAndLfoScreen})
        POST(true, code, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    follow_pointer();
    if (shown_page != 0) POST(true, cmd::RefreshLetters, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    serve_midi_learn_edit();
    count_down_value_text();
    if (hold_button != nullptr && hold_button->hold_clicked)
    {
        hold_button->hold_clicked = false;
        POST(true, cmd::Hold, 0, 0, 0, 0, 0, 0, 0, hold_button->hold_state ? 1 : 0, 0, 0, nullptr, nullptr, nullptr);
    }
    serve_info_slider();
    if (arrow_pad != nullptr)
    {
        // The arrow pad stores 1 to 4 for left, right, up and down, and 0 for nothing. The four
        // commands therefore have to follow cmd::ModifierKeys directly in that order: a press on
        // the upper part gives 3 and posts cmd::ModifierKeys + 3.
        const int d = arrow_pad->direction;
        arrow_pad->direction = 0;
        if (d >= 1 && d <= 4)
            POST(true, cmd::ModifierKeys + d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    }
    if (destination_drag) POST(true, cmd::RequestBlinkTables, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    if (lfo_slot_drag) POST(true, cmd::BlinkDraggedLights, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    if (preset_chooser != nullptr && preset_chooser->folder_changed)
    {
        preset_chooser->folder_changed = false;
        POST(true, cmd::ChoosePresetFolder, 0, 0, 0, 0, 0, 0, 0, preset_chooser->folder_index, 0, 0, nullptr, nullptr,
             nullptr);
    }
    // One root button per tick; a served button leaves the preset requests for a later tick.
    if (!serve_root_buttons() && !serve_preset_bar_code()) serve_preset_requests();
    // The empty value is -1 rather than 0, because page 0 is a page that can be requested.
    if (page_selector != nullptr && page_selector->requested_page != -1)
    {
        const int page = page_selector->requested_page;
        page_selector->requested_page = -1;
        POST(true, cmd::ChangePage, 0, 0, 0, 0, 0, 0, 0, page, 0, 0, nullptr, nullptr, nullptr);
    }
    serve_tool_action();
    show_small_preview();
}

void Zendra_Synth_GUI::check_rescan_marker()
{
    // The disk is looked at only on the tick where the count stands at 0, once per
    // kMarkerCheckTicks, since a file check on every tick would be wasteful.
    const bool check = tick_counter == 0;
    // The count runs modulo the check period, so it never overflows.
    tick_counter = (tick_counter + 1) % kMarkerCheckTicks;
    if (!check || !services.music_folder) return;
    const juce::File marker = services.music_folder()
                                  .getChildFile(juce::translate("ZendraSynth Arvend Data"))
                                  .getChildFile(juce::translate("needfolderrefresh.txt"));
    if (!marker.existsAsFile()) return;
    // A marker that cannot be deleted asks for no rescan: it would ask again every check.
    if (services.delete_file && services.delete_file(marker))
        POST(true, cmd::RescanPresets, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}

void Zendra_Synth_GUI::collect_worker()
{
    // A thread_mode of -1 means there is no result to collect. While started is still set, the
    // worker is left alone and the next tick asks again. The acquire load makes the frames written
    // before a matching release store visible here, so the order must not be relaxed.
    if (thread_mode == -1 || import_thread == nullptr || import_thread->started.load(std::memory_order_acquire)) return;
    // Both buffers are taken out of the worker object and its fields nulled before the delete, so
    // the object no longer points at memory that now travels with the post.
    float* frames = import_thread->frames;
    float* work = import_thread->frames_work;
    import_thread->frames = nullptr;
    import_thread->frames_work = nullptr;
    // The second buffer travels as the record's data, so the engine allocates nothing to take them.
    POST(true, cmd::ImportedFrames, 0, 0, 0, 0, 0, 0, 0, import_thread->frame_count, 0, 0, frames, nullptr, work);
    delete import_thread;
    import_thread = nullptr;
    // Mode 5 also selects preset folder 0. This has to come before thread_mode is reset, and after
    // the frames were posted.
    if (thread_mode == 5) POST(true, cmd::ChoosePresetFolder, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    thread_mode = -1;
}

// Turns the marks the frame view gathered since the last tick into one post each. All of them
// share the last stored position and Shift state.
void Zendra_Synth_GUI::post_frame_view_events()
{
    if (main_screen == nullptr || main_screen->frame_view_background == nullptr) return;
    Frame_View_Animation* view = main_screen->frame_view_background->frame_view.get();
    if (view == nullptr || !view->mouse_event) return;
    // Copied before the view is cleared below. The entries stand in the same order as codes[], and
    // a new event has to be added at the same place in both.
    const bool marks[] = {view->left_down,   view->right_down,    view->left_up,     view->right_up,
                          view->mouse_moved, view->mouse_entered, view->mouse_exited};
    const int x = view->mouse_x, y = view->mouse_y, shift = view->shift_held ? 1 : 0;
    view->mouse_event = view->left_down = view->right_down = view->left_up = view->right_up = false;
    view->mouse_moved = view->mouse_entered = view->mouse_exited = view->shift_held = false;
    view->mouse_x = view->mouse_y = 0;
    constexpr int codes[] = {cmd::FrameViewLeftDown, cmd::FrameViewRightDown, cmd::FrameViewLeftUp,
                             cmd::FrameViewRightUp,  cmd::FrameViewMove,      cmd::FrameViewEnter,
                             cmd::FrameViewLeave};
    // The order of codes[] is the order of posting, not the order in which things happened. A left
    // press and release within one tick go out as down, then up, and a move follows both.
    for (size_t i = 0; i < std::size(codes); ++i)
        if (marks[i]) POST(true, codes[i], 0, 0, 0, 0, 0, 0, 0, x, y, shift, nullptr, nullptr, nullptr);
}

void Zendra_Synth_GUI::serve_midi_learn_edit()
{
    if (midi_screen == nullptr || !midi_screen->edit_pending) return;
    // Cleared before the parameter is checked, so an edit with no valid selection is dropped
    // instead of being tried again on every tick.
    midi_screen->edit_pending = false;
    const int p = midi_screen->selected_param;
    if (p < 0 || p >= GUI_Exchange::kParams) return;
    // Is 1 while either end of the range is in drag mode 1, so the receiver can tell a range edit
    // from other edits.
    const int range_drag = midi_screen->low_drag.mode == 1 || midi_screen->high_drag.mode == 1 ? 1 : 0;
    POST(true, cmd::MidiLearnEdit, 0, exchange->param_channel[p], 0, 0, exchange->param_range_low[p],
         exchange->param_range_high[p], 0, range_drag, p, exchange->param_controller[p], nullptr, nullptr, nullptr);
}

void Zendra_Synth_GUI::count_down_value_text()
{
    // -1 means no text waits to be blanked; the count stops there instead of running on.
    if (info_text_countdown < 0) return;
    // Tested before the decrement, so the text is blanked on the tick that finds 0. A count of 2
    // goes to 1, then 0, and the third tick blanks the text and leaves -1.
    const bool expired = info_text_countdown == 0;
    --info_text_countdown;
    if (!expired || info_bar == nullptr) return;
    info_bar->info_text.free();
    info_bar->repaint();
}

void Zendra_Synth_GUI::serve_info_slider()
{
    if (info_bar == nullptr) return;
    if (info_bar->slider_moved)
    {
        info_bar->slider_moved = false;
        const float v = info_bar->slider_value;
        // A negative value is discarded: the move counts as served, but neither the engine nor the
        // host hears of it.
        if (v >= 0.0f)
        {
            POST(true, cmd::KnobDrag, kFramePositionKnob, 0, 0, 0, v, 0, 0, kFramePositionKnob, 0, 0, nullptr, nullptr,
                 nullptr);
            // The slider moves the frame position as the knob does: through its host parameter,
            // inside one gesture from the first move to the release.
            KNOB* knob = knob_component[kFramePositionKnob];
            // The cast gives null when the knob has no record or one that is not a host parameter.
            // The move then ends with the post above.
            auto* record = knob != nullptr ? dynamic_cast<Framework_Host_Param*>(knob->record) : nullptr;
            if (juce::AudioProcessorParameter* parameter = record != nullptr ? record->parameter() : nullptr)
            {
                // Opened once, at the first move. Later moves of the same drag only set the value,
                // so the host sees one gesture instead of one for each tick.
                if (!slider_gesture_open)
                {
                    parameter->beginChangeGesture();
                    record->in_gesture = true;
                    slider_gesture_open = true;
                }
                parameter->setValueNotifyingHost(v);
            }
        }
    }
    // Checked after the move was handled, so when the last move and the release fall into the same
    // tick, the final value still lands inside the gesture.
    if (slider_gesture_open && !info_bar->slider_dragging) end_slider_gesture();
}

void Zendra_Synth_GUI::end_slider_gesture()
{
    // Makes a repeated call harmless: begin and end must stay paired for the host, so a gesture is
    // ended only if this window opened one.
    if (!slider_gesture_open) return;
    slider_gesture_open = false;
    KNOB* knob = knob_component[kFramePositionKnob];
    auto* record = knob != nullptr ? dynamic_cast<Framework_Host_Param*>(knob->record) : nullptr;
    if (juce::AudioProcessorParameter* parameter = record != nullptr ? record->parameter() : nullptr)
    {
        parameter->endChangeGesture();
        record->in_gesture = false;
    }
}

// Serves at most one clicked button and returns true if there was one. The lowest index goes
// first: with buttons 1 and 3 both clicked, 1 is served now and 3 keeps its mark for the next
// tick.
bool Zendra_Synth_GUI::serve_root_buttons()
{
    for (int b = 0; b < kOverlayButtons; ++b)
    {
        TQ_Button* button = overlay_button[b];
        if (button == nullptr || !button->clicked) continue;
        // Cleared before any menu opens, so a later tick cannot serve the same click again.
        button->clicked = false;
        // Button 0 posts its command directly; the others open menu b - 1, so button 3 opens menu
        // 2. Button 2 also needs save_folder_path; without it the click is used up and no menu
        // opens.
        if (b == 0)
            POST(true, cmd::RecordToFreeLfo, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        else if ((b != 2 || save_folder_path != nullptr) && services.effect_preset_menu)
            services.effect_preset_menu(b - 1);
        return true;
    }
    return false;
}

// Returns true when a known code was handled, which keeps serve_preset_requests from running in
// the same tick. An unknown code is dropped and returns false, so those requests still get their
// turn.
bool Zendra_Synth_GUI::serve_preset_bar_code()
{
    PRESET_SCREEN_Bar* bar = preset_screen != nullptr ? preset_screen->bar.get() : nullptr;
    // The code is read only here, on a tick that serves no root button, so no click is lost.
    if (bar == nullptr || !bar->code_pending) return false;
    bar->code_pending = false;
    switch (bar->pending_code)
    {
    case kFolderUp:
        call(services.folder_up);
        return true;
    case kFolderDown:
        call(services.folder_down);
        return true;
    case kFolderMenu:
        call(services.folder_menu);
        return true;
    case kPresetDown:
        call(services.preset_down);
        return true;
    case kPresetUp:
        call(services.preset_up);
        return true;
    // The three save codes lead to the same dialog; which of them was pressed is not passed on.
    case kSaveAsNew:
    case kSaveVariation:
    case kSaveReplace:
        call(services.save_preset);
        return true;
    case kOpenPreset:
        call(services.open_preset);
        return true;
    default:
        return false;
    }
}

// Handles a waiting save and a waiting load in one tick, the save first.
void Zendra_Synth_GUI::serve_preset_requests()
{
    if (preset_chooser != nullptr && preset_chooser->save_requested)
    {
        preset_chooser->save_requested = false;
        call(services.save_preset);
    }
    PRESET_SCREEN_Draw* list = preset_screen != nullptr ? preset_screen->list.get() : nullptr;
    if (list == nullptr || !list->load_requested) return;
    list->load_requested = false;
    const juce::String path = list->load_path;
    char* text = new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kPostedPathBytes);
    // Without a text there is no post and no warning either. The request was already cleared, so
    // it is not repeated.
    if (text == nullptr) return;
    POST(true, cmd::LoadPreset, 0, 0, 0, 0, 0, 0, 0, list->selected_index, 0, 0, nullptr, text, nullptr);
    if (services.old_preset_warning) services.old_preset_warning(path);
}

void Zendra_Synth_GUI::serve_tool_action()
{
    if (main_screen == nullptr || main_screen->frame_draw_tools == nullptr) return;
    Frame_Draw_Tools& tools = *main_screen->frame_draw_tools;
    // Taken and reset to -1 at once. That value matches none of the branches below, so a tick
    // without an action falls through.
    const int a = tools.pending_action;
    tools.pending_action = -1;
    if (a == kToolDrawTool)
        POST(true, cmd::SetControl, kDrawToolControl, 0, 0, 0, tools.draw_size_value, 0, 0, kDrawToolControl, 0, 0,
             nullptr, nullptr, nullptr);
    else if (a >= kFirstFrameOperation && a <= kLastFrameOperation)
    {
        // Kept because the movie steps further down carry no index of their own: they are posted
        // with the tool, import mode or movie used last.
        last_tool_index = a - kFirstFrameOperation;
        POST(true, cmd::FrameOperation, last_tool_index, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    }
    else if (a >= kFirstImportMode && a <= kLastImportMode)
    {
        if (!services.choose_sound_file) return;
        // The choice may arrive after this window was deleted, so the callback holds a safe
        // pointer and checks it before touching any member.
        juce::Component::SafePointer<Zendra_Synth_GUI> safe(this);
        const int mode = a - kFirstImportMode;
        services.choose_sound_file(
            [safe, mode](const juce::String& path)
            {
                if (safe == nullptr) return;
                char* text = safe->new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kPostedPathBytes);
                if (text == nullptr) return;
                safe->last_tool_index = mode;
                safe->POST(true, cmd::ImportSoundFile, mode, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
            });
    }
    else if (a >= kFirstMovieStep && a <= kLastMovieStep)
        POST(true, cmd::RandomMovie + (a - kFirstMovieStep), last_tool_index, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr,
             nullptr, nullptr);
    else if (a >= kFirstMovieFile)
    {
        // The movie chosen in the menu: the path of the file itself.
        last_tool_index = a - kFirstMovieFile;
        // The length is bounded by the array's size, so a path that fills movie_path without a
        // terminator is not read past its end. This sizeof holds only while movie_path is an
        // array, not a pointer.
        char* text = new_post_text(tools.movie_path, bounded_text_length(tools.movie_path, sizeof(tools.movie_path)),
                                   kPostedPathBytes);
        if (text == nullptr) return;
        POST(true, cmd::OpenMovie, last_tool_index, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
    }
}

void Zendra_Synth_GUI::show_small_preview()
{
    if (small_preview == nullptr) return;
    // The preview shows only away from page 0, with trace_follow and oscillator_on both set. While
    // it shows, it is repainted on every tick.
    if (shown_page != 0 && trace_follow && oscillator_on)
    {
        if (!small_preview->isVisible()) small_preview->setVisible(true);
        small_preview->repaint();
    }
    else
        small_preview->setVisible(false);
}
