/*
 * Keeps the MIDI-learn selection and the messages that present it in step. The state lives in
 * `notes`: learn_state is -1 off the page, 1 on entering it and 3 while a range is captured, and
 * learn_param is the selected parameter or -1. Page changes, modifier keys and clicks alter that
 * state and then call send_midi_screen_info, which refreshes the elements before posting the
 * page's own texts. The periodic refresh picks MIDI states or modulation letters by current_page.
 * Text and trace buffers go out with a message or are given back when a second buffer cannot be
 * had.
 */
#include "engine/block/block_state.h"
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/tables/engine_tables.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

// The MIDI-learn page's side of the engine: the modifier keys (range capture), the page change,
// the letters and MIDI states of the controls, a click on an empty area and the page's manual
// edits, with the message that feeds the page (557).

namespace
{
constexpr int kMidiLettersBytes = 50;
constexpr int kMidiScreenTextBytes = 512;
// Knob 70 (the reverb size) is never learnt.
constexpr int kUnlearnableKnob = 70;

// Guards every parameter-indexed array used here; -1, the mark for nothing selected, fails it too.
bool is_param(int p)
{
    return p >= 0 && p < kHostParamCount;
}

// Returns a buffer made by `poster` for a record that is not posted after all.
template <typename T> void give_back(POST_COMMAND& poster, T* buffer)
{
    // The release functions expect a record, so a temporary one carrying the poster's pool takes
    // the place of the message that was not sent.
    COMMAND_POST owner;
    owner.pool = poster.pool;
    if constexpr (std::is_same_v<T, char>)
        release_post_text(&owner, buffer);
    else
        release_post_data(&owner, buffer);
}
} // namespace

float Command_Core::Learn_Current_Value(int param) const
{
    if (!is_param(param)) return 0.0f;
    // A parameter may belong to a knob or a control. If both mappings exist the control's value
    // wins, and with neither the result is 0.
    float value = 0.0f;
    const int knob = host_mirror.host_to_knob[param];
    const int control = host_mirror.host_to_control[param];
    if (knob >= 0 && knob < kKnobCount) value = host_mirror.knob_value[knob];
    if (control >= 0 && control < kControlCount) value = host_mirror.control_value[control];
    return value;
}

char* Command_Core::get_midi_letters_on_param(int param)
{
    if (!is_param(param)) return nullptr;
    // An unbound parameter is not filtered out here; post_state calls this after checking that the
    // controller is not -1. The caller must post the returned buffer or give it back, and null
    // means none was made.
    const int controller = notes.param_controller[param];
    char text[64];
    // Channels are stored from 0 and shown from 1: controller 74 on channel 0 reads "74 (1)",
    // pitch bend on channel 2 reads "PB (3)".
    if (controller == Note_Input::kLearnPitchBend)
        std::snprintf(text, sizeof text, "PB (%d)", notes.param_channel[param] + 1);
    else if (controller == Note_Input::kLearnChannelPressure)
        std::snprintf(text, sizeof text, "AFT (%d)", notes.param_channel[param] + 1);
    else
        std::snprintf(text, sizeof text, "%d (%d)", controller, notes.param_channel[param] + 1);
    // Cut to 49 bytes: the buffer keeps its terminator.
    return poster.new_post_text(text, strnlen(text, kMidiLettersBytes - 1), kMidiLettersBytes);
}

void Command_Core::send_midi_screen_info()
{
    if (!Editor_Listening()) return;
    // A full refresh of the elements goes out ahead of the page message, even when nothing is
    // selected.
    generate_all_message_for_MIDI_menu(true);
    const int p = notes.learn_param;
    // Without a selection the message carries the learn state and parameter -1, with no texts.
    if (!is_param(p))
    {
        poster.POST(true, cmd::MidiLearnScreen, 0, 0, 0, 0, 0, 0, 0, notes.learn_state, -1, 0, nullptr, nullptr,
                    nullptr);
        return;
    }
    // Each text is copied out of the composing slot before the next one is composed.
    RV_Get_Sentence_To_Print(p, notes.param_range_low[p], 1, true);
    char* low =
        poster.new_post_text(value_text[1], strnlen(value_text[1], sizeof value_text[1] - 1), kMidiScreenTextBytes);
    if (low == nullptr) return;
    RV_Get_Sentence_To_Print(p, notes.param_range_high[p], 1, true);
    char* high =
        poster.new_post_text(value_text[1], strnlen(value_text[1], sizeof value_text[1] - 1), kMidiScreenTextBytes);
    // The message needs both texts, so the first one is returned when the second cannot be made.
    if (high == nullptr)
    {
        give_back(poster, low);
        return;
    }
    // The upper-end text travels as the object: a text buffer of the same kind as `text`.
    poster.POST(true, cmd::MidiLearnScreen, 0, notes.param_channel[p], 0, 0, notes.param_range_high[p],
                notes.param_range_low[p], 0, notes.learn_state, p, notes.param_controller[p], high, low, nullptr);
}

void Command_Core::generate_all_message_for_MIDI_menu(bool all)
{
    if (!Editor_Listening()) return;
    // One element: bound ones show their controller, the selected unbound one blinks, the others
    // (only with `all`) show as dark; `rest_level` is that dark level.
    auto post_state = [this, all](int code, int index, int p, float rest_level, bool repost_bound)
    {
        if (!is_param(p)) return;
        if (notes.param_controller[p] != -1)
        {
            // Bound elements need a text buffer each, so the caller can leave them out of a
            // partial refresh.
            if (!repost_bound) return;
            char* letters = get_midi_letters_on_param(p);
            if (letters == nullptr) return;
            poster.POST(true, code, index, 0, 0, 0, 1.0f, 0, 0, 1, 1, 2, nullptr, letters, nullptr);
        }
        else if (p == notes.learn_param)
            poster.POST(true, code, index, 0, 0, 0, block_state.blink_phase, 0, 0, 1, 0, 2, nullptr, nullptr, nullptr);
        else if (all)
            poster.POST(true, code, index, 0, 0, 0, rest_level, 0, 0, 1, 0, 2, nullptr, nullptr, nullptr);
    };
    // Bound knobs are sent on each call, bound controls just on a full one.
    for (int k = 0; k < kKnobCount; ++k)
        post_state(cmd::KnobBlink, k, host_mirror.knob_to_host[k], 0.01f, true);
    for (int c = 0; c < kControlCount; ++c)
        post_state(cmd::ControlBlink, c, oc_param[c], 0.51f, all);
}

// --- commands ------------------------------------------------------------------------------------

void Command_Core::Command_608_Modifier_Keys(COMMAND_POST* post)
{
    // A key counts as held when its field is exactly 1.
    const bool shift = post->i3 == 1;
    const bool alt = post->i1 == 1;
    const bool ctrl = post->i2 == 1;
    bool changed = shift != modifier_shift;
    modifier_shift = shift;
    // Capture reacts to a change of the alt key, so a repeated message with alt still held does
    // not restart it.
    if (alt != modifier_alt)
    {
        changed = true;
        modifier_alt = alt;
        const int p = notes.learn_param;
        if (notes.learn_state > 0 && is_param(p))
        {
            // A selected reverb size is dropped at the first alt change, before any range is
            // captured for it.
            if (host_mirror.host_to_knob[p] == kUnlearnableKnob)
                notes.learn_param = -1;
            else if (!alt && notes.learn_state == 3)
            {
                // Releasing alt ends the capture: moving from 0.2 to 0.7 while it was held gives
                // the range 0.2..0.7, and moving downwards gives a reversed range. An unmoved
                // control gets the full 0..1.
                const float v = Learn_Current_Value(p);
                const float start = notes.range_capture_start[p];
                notes.param_range_low[p] = v != start ? start : 0.0f;
                notes.param_range_high[p] = v != start ? v : 1.0f;
                notes.learn_state = 1;
                send_midi_screen_info();
            }
            else if (alt && (notes.learn_state == 1 || notes.learn_state == 2))
            {
                // Pressing alt stores the current value as one end of the range; state 3 tells the
                // release that a start exists.
                notes.range_capture_start[p] = Learn_Current_Value(p);
                notes.learn_state = 3;
                send_midi_screen_info();
            }
        }
    }
    if (ctrl != modifier_ctrl) changed = true;
    modifier_ctrl = ctrl;
    // The condition joins all three keys before choosing: any held key gives 3, none gives 0.
    if (changed) poster.post_index(cmd::ModifierDisplay, 0, modifier_alt || modifier_ctrl || modifier_shift ? 3 : 0);
}

void Command_Core::settle_learn_state_for_page(int page)
{
    // Entering page 3 starts with nothing selected, dropping a selection or capture left over from
    // before.
    if (page == 3)
    {
        notes.learn_state = 1;
        notes.learn_param = -1;
        send_midi_screen_info();
    }
    else if (notes.learn_state != -1)
    {
        notes.learn_state = -1;
        notes.learn_param = -1;
    }
}

void Command_Core::Command_641_Page_Change(COMMAND_POST* post)
{
    const int page = post->i1;
    // Pages are 0..4; another number would name no page on either side.
    if (page < 0 || page > 4) return;
    current_page = page;
    poster.post_index(cmd::ShownPage, 0, page);
    generate_all_message_for_blinking(false);
    // Comes last so that the page's contents are posted after the ShownPage message.
    settle_learn_state_for_page(page);
}

void Command_Core::Post_Modulation_Letters(bool lfo_pass)
{
    const int source_shown = lfo_pass ? shown_lfo : shown_envelope;
    const bool dragging = lfo_pass ? modulation.lfo_destination_drag != 0 : modulation.envelope_destination_drag != 0;
    // During a drag the dragged source counts instead of the shown one.
    const int source = dragging ? (lfo_pass ? modulation.drag_lfo : modulation.drag_envelope) : source_shown;
    const int kind = lfo_pass ? 1 : 0;
    auto post_one = [&](int code, int index, int target, int position, const float* traces)
    {
        char letters[kBlinkLetterBytes] = {};
        // The letter writers take one target number for both kinds: knobs as they are, controls
        // shifted up by 100.
        const bool any =
            lfo_pass ? Write_LFO_Letters_On_Knob(target, letters) : Write_ADSR_Letters_On_Knob(target, letters);
        float* trace = poster.new_post_data(kFrameSize);
        if (trace == nullptr) return;
        // `traces` is one flat array with kFrameSize values per element, so element 3 starts at 3
        // * kFrameSize.
        if (traces != nullptr)
            std::memcpy(trace, traces + static_cast<size_t>(index) * kFrameSize, sizeof(float) * kFrameSize);
        else
            std::memset(trace, 0, sizeof(float) * kFrameSize);
        // The message still goes out when no letters were written, with a null text beside the
        // trace.
        char* text = nullptr;
        if (any)
        {
            text = poster.new_post_text(letters, strnlen(letters, kMidiLettersBytes - 1), kMidiLettersBytes);
            if (text == nullptr)
            {
                give_back(poster, trace);
                return;
            }
        }
        poster.POST(true, code, index, position, 0, 0, 1.0f, 0, 0, 1, 1, kind, nullptr, text, trace);
    };
    for (int k = 0; k < kKnobCount; ++k)
    {
        // The element must both accept this kind of source and be modulated by it at present.
        const bool rule = lfo_pass ? RV_Allow_LFO_Bind_Knob(k) : RV_Allow_ADSR_Bind_Knob(k);
        if (rule && Knob_Modulated_By(lfo_pass, k))
            post_one(cmd::KnobBlink, k, k, modulation.knob_trace_position[k], modulation.knob_trace);
    }
    for (int c = 0; c < kControlCount; ++c)
    {
        if (!oc_is_target[c]) continue;
        // The shape and rate controls of LFO j take only the shown LFO, from an earlier source.
        if (c >= 10 && c <= 19)
        {
            // Control 17 gives 7 % 5 = 2, the rate of LFO 2; it passes while LFO 2 is shown and
            // the source is 0 or 1. In the LFO pass without a drag the source equals the shown
            // LFO, so these controls are skipped.
            const int j = (c - 10) % 5;
            if (j != shown_lfo || source >= j) continue;
        }
        if (Control_Modulated_By(lfo_pass, c))
            post_one(cmd::ControlBlink, c, c + 100, modulation.oc_trace_position[c], modulation.oc_trace);
    }
}

void Command_Core::Command_652_MIDI_Menu_States(COMMAND_POST*)
{
    if (!Editor_Listening()) return;
    // Page 3 gets the partial refresh, page 2 the LFO letters and page 1 the envelope letters;
    // other pages get nothing.
    if (current_page == 3)
        generate_all_message_for_MIDI_menu(false);
    else if (current_page == 2)
        Post_Modulation_Letters(true);
    else if (current_page == 1)
        Post_Modulation_Letters(false);
}

void Command_Core::Command_653_MIDI_Screen_Info(COMMAND_POST*)
{
    if (current_page != 3) return;
    // Clears the selection but keeps learn_state, so the page stays ready to learn.
    notes.learn_param = -1;
    send_midi_screen_info();
}

void Command_Core::Command_654_MIDI_Learn_Edit(COMMAND_POST* post)
{
    const int p = post->i2;
    // The page only edits a selected parameter; any other number names no entry.
    if (!is_param(p)) return;
    // Both ends are stored as given, without ordering them, in line with the reversed ranges that
    // a capture can produce.
    notes.param_range_low[p] = post->f1;
    notes.param_range_high[p] = post->f2;
    notes.param_channel[p] = static_cast<int>(post->d1);
    // A controller of -1 makes the parameter count as unbound at the next refresh.
    notes.param_controller[p] = post->i3;
    // The page is sent back its new contents when i1 is 1; other edits are stored silently.
    if (post->i1 == 1) send_midi_screen_info();
}
