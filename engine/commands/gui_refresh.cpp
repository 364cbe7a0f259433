/*
 * Sends the engine's state to the editor as posted records: folder paths, zone switches, the LFO
 * screen, send destinations, the frame view, blink tables, options and control values. The
 * functions read host_mirror, tables and modulation, then post through one poster;
 * Create_And_Send_Message_To_Create_GUI strings most of them together to fill a new editor. Zones
 * run in two directions: RV_Refresh_Zones derives the flags from the controls, while
 * Update_Black_Zone writes the controls from the flags. When a pool is empty the record is
 * skipped, and the option list keeps a pending flag so that it can be sent later.
 */
#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/data_folder/data_folder.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Refresh messages from the engine to the editor. Every buffer or object posted belongs to its
// record (taken from a pool, or made by the file thread) and passes to the editor; the engine
// keeps no pointer to it.

namespace
{
float clamp01(float v)
{
    // The order of the arguments matters: a NaN fails the comparison inside std::max, so 0 comes
    // out rather than a NaN that would later be cast to an index.
    return std::min(1.0f, std::max(0.0f, v));
}
// The view is this many points wide; the two factors in redraw_oscillator, 3.4362 (1024 / 298) and
// 0.0033557 (1 / 298), are derived from it and must change with it.
constexpr int kFrameViewPoints = 298;

// Gives a blink-table entry its own copy of the element's live trace (1,024 floats); false when
// the pool has no trace left.
template <std::size_t N> bool attach_trace(BlinkTablePool& pool, BlinkTable<N>& table, int entry, const float* traces)
{
    float* copy = pool.take_trace();
    if (copy == nullptr) return false;
    if (traces != nullptr)
        std::memcpy(copy, traces + static_cast<size_t>(entry) * kFrameSize, sizeof(float) * kFrameSize);
    else
        std::memset(copy, 0, sizeof(float) * kFrameSize);
    table.trace[entry] = copy;
    return true;
}
} // namespace

void Command_Core::Post_Path_Texts()
{
    // The paths are 256-byte fields: at most 255 bytes of each go into its 512-byte record text.
    const struct
    {
        int code;
        const char* path;
    } paths[] = {{cmd::EffectPresetsFolder, data_folder.effect_presets_folder_path},
                 {cmd::MoviesFolder, data_folder.movies_folder_path},
                 {cmd::OptionPathText, settings.option_path_text},
                 {cmd::PresetsFolder, data_folder.presets_folder_path}};
    for (const auto& p : paths)
    {
        char* text = poster.new_post_text(p.path, strnlen(p.path, kPathSize - 1), 512);
        if (text == nullptr) continue;
        const bool presets = p.code == cmd::PresetsFolder;
        poster.POST(true, p.code, 0, 0, 0, 0, 0, 0, 0, presets ? preset_store.preset_folder_index : 0,
                    presets ? preset_store.preset_index : 0, 0, nullptr, text, nullptr);
    }
}

// --- zones ---------------------------------------------------------------------------------------

void Command_Core::Update_Black_Zone(int zone)
{
    // Zones 2 and 5 pass this test but have no switch control, so the -1 below ends the call for
    // them. For the rest zone_on decides, and the control is overwritten with exactly 0 or 1.
    if (zone < 1 || zone > 11) return;
    const int control = Zone_Switch_Control(zone);
    if (control < 0) return;
    const int state = tables.zone_on[zone] ? 1 : 0;
    host_mirror.control_value[control] = state ? 1.0f : 0.0f;
    poster.post_index(cmd::ZoneState, zone, zone, state);
    if (zone >= 9)
    {
        poster.post_index(cmd::ZoneState, control, 12, Effects_Zone_State());
        if (state == 0)
        {
            if (zone == 9)
                chain.clear_multi_effect_request = true;
            else if (zone == 10)
                chain.clear_delay_request = true;
            else
                chain.clear_reverb_request = true;
        }
    }
}

void Command_Core::Update_All_Black_Zone()
{
    for (int zone : {1, 3, 4, 6, 7, 8})
        Update_Black_Zone(zone);
    // Each of these three calls also posts the combined effects state. While zones 9 and 10 are
    // handled, controls still to come may hold old values; the record posted for zone 11 sees all
    // three up to date.
    Update_Black_Zone(9);
    Update_Black_Zone(10);
    Update_Black_Zone(11);
}

// Rebuilds the zone flags from the controls: all start on, and only a control of exactly 0 turns
// its zone off. A control at 0.5 thus leaves the zone on, and the closing call rounds that control
// up to 1.
void Command_Core::RV_Refresh_Zones()
{
    for (uint8_t& on : tables.zone_on)
        on = 1;
    for (int zone : {1, 3, 4, 6, 7, 8, 9, 10, 11})
        if (host_mirror.control_value[Zone_Switch_Control(zone)] == 0.0f) tables.zone_on[zone] = 0;
    if (host_mirror.control_value[51] == 0.0f && host_mirror.control_value[52] == 0.0f &&
        host_mirror.control_value[53] == 0.0f)
        tables.zone_on[12] = 0;
    Update_All_Black_Zone();
}

// --- LFO screen and destination boxes ------------------------------------------------------------

void Command_Core::lfo_screen_repaint()
{
    if (shown_lfo < 0 || shown_lfo > 4) return;
    tables.send_new_lfo_frame_to_gui(shown_lfo);
    // Splits 0..1 into 18 shapes: 0.5 gives 9, and the min keeps a full 1.0, which would give 18,
    // at the last shape, 17.
    const int shape = std::min(static_cast<int>(host_mirror.control_value[10 + shown_lfo] * 18.0f), 17);
    const int rate = std::min(static_cast<int>(clamp01(host_mirror.control_value[15 + shown_lfo]) * 44.0f), 43);
    const int cursor = shape == 17 ? (voice_engine.sound_active ? 1 : 0) : 1;
    poster.POST(true, cmd::LfoScreen, 0, 0, 0, 0, lfo_display_phase, lfo_display_speed, 0, shape, rate, cursor, nullptr,
                nullptr, nullptr);
}

void Command_Core::refresh_all_destination()
{
    // Boxes 0 to 2 belong to the shown LFO, whose amount knobs start at 3 times its number: LFO 2,
    // box 1 uses knob 7.
    if (shown_lfo >= 0 && shown_lfo <= 4)
        for (int box = 0; box < 3; ++box)
            Post_Destination_Box(box, tables.lfo_send_destination[shown_lfo][box], 3 * shown_lfo + box);
    if (shown_envelope >= 0 && shown_envelope <= 2)
        for (int box = 3; box < 6; ++box)
            Post_Destination_Box(box, tables.envelope_send_destination[shown_envelope][box - 3],
                                 15 + 3 * shown_envelope + box - 3);
}

// --- frame view ----------------------------------------------------------------------------------

void Command_Core::redraw_oscillator(bool force)
{
    // The request outlives the early returns below: it is cleared only once there is a table and
    // OSC 1 is on, so a later unforced call can still serve it.
    if (force)
        oscillator_redraw_pending = 1;
    else if (oscillator_redraw_pending != 1)
        return;
    if (tables.frame_buffer == nullptr || tables.frame_count <= 0) return;
    float position = host_mirror.knob_value[28];
    if (frame_position_modulation != -1.0f && voice_engine.sound_active) position += frame_position_modulation;
    if (shown_frame_pointer == nullptr) shown_frame_pointer = tables.frame_buffer;
    // The view keeps its request while OSC 1 is off.
    if (host_mirror.control_value[24] != 1.0f) return;

    oscillator_redraw_pending = 0;
    const int n = tables.frame_count;
    // The last step n is allowed and wraps to frame 0 through e % n. With 4 frames, position 0.6
    // gives frame 2 and 1.0 gives e = 4, which shows frame 0.
    const int e = std::min(n, std::max(0, static_cast<int>(std::floor(position * static_cast<float>(n)))));
    shown_frame_pointer = tables.frame_buffer + static_cast<size_t>(e % n) * kFrameSize;
    const int draw_mode = std::min(9, std::max(0, static_cast<int>(host_mirror.control_value[29] * 10.0f)));

    // Callers set shown_frame to -1, which e can never equal, to get the full view even when the
    // frame has not moved.
    if (e != shown_frame)
    {
        poster.POST(true, cmd::ControlValue, 27, 0, 0, 0, position, static_cast<float>(n), 0, 27, 0, 0, nullptr,
                    nullptr, nullptr);
        // Ninths of the range select the effect: 0.7 gives 6. Effect 0 leaves the amount at 1,
        // which takes the plain path in the loop.
        const int effect =
            static_cast<int>((host_mirror.control_value[28] + modulation.Get_Frame_Effect_Modulation()) / 0.11111111f);
        const float amount = effect >= 1 ? clamp01(frame_effect_amount) : 1.0f;
        const float* s = shown_frame_pointer;
        float* y = poster.new_post_data(kFrameViewPoints);
        for (int i = 0; y != nullptr && i < kFrameViewPoints; ++i)
        {
            if (amount >= 1.0f)
            {
                // Picks 298 of the 1,024 samples evenly; the last point, 297, reads sample 1020. A
                // sample of 1 lands at y = 3, and lower samples at larger y.
                const int index = std::min(static_cast<int>(i * 3.436241610738255), kFrameSize - 1);
                y[i] = (1.0f - s[index]) * 70.4762f + 3.0f;
                continue;
            }
            float p = voice_engine.RV_Process_Effect_Phase_no_verif(static_cast<float>(i) * 0.0033557047f, amount, 16);
            p = std::max(p, 0.0f);
            const float g = p > 1.0f ? 0.0f : s[std::min(static_cast<int>(p * 1024.0f), kFrameSize - 1)];
            float m = -g;
            const float levels = 15.0f * amount + 1.1f;
            if (effect == 8)
            {
                // Blends the sample with its sign: at amount 0 it becomes a full-scale square,
                // near 1 it is almost unchanged. A sample of 0.2 at amount 0.5 becomes 0.6.
                const float a = std::max(amount, 0.0f);
                const float sign = g > 0.0f ? 1.0f : (g < 0.0f ? -1.0f : 0.0f);
                m = -(sign * (1.0f - a) + a * g);
            }
            else if (effect == 7)
            {
                // The drawn level moves only when the sample differs from the held one by at least
                // 1 / levels, about 0.116 at amount 0.5. held_sample is not reset here, so a
                // redraw starts from the level the last one left.
                if (std::fabs(m - held_sample) < 1.0f / levels)
                    m = held_sample;
                else
                    held_sample = m;
            }
            else if (effect == 6)
                m = static_cast<float>(static_cast<int>((0.25f - g) * levels)) / levels - 0.25f;
            y[i] = (m + 1.0f) * 70.4762f + 3.0f;
        }
        // Without a buffer (the pool is empty) the drop is counted and the view waits for the next.
        if (y != nullptr)
            poster.POST(true, cmd::FrameView, 0, pen_pressure, amount, 0, pen_target_raw_x, pen_target_y, pen_size,
                        draw_mode, frame_view_hover ? 1 : 0, 1, nullptr, nullptr, y);
    }
    else if (frame_view_hover || frame_view_hover_before)
        poster.POST(true, cmd::FramePen, 0, pen_pressure, 0, 0, pen_target_raw_x, pen_target_y, pen_size, 0,
                    frame_view_hover ? 1 : 0, 0, nullptr, nullptr, nullptr);
    shown_frame = e;
    // Kept so that one more pen record goes out after the hover ends, telling the editor that it
    // is over.
    frame_view_hover_before = frame_view_hover;
}

// --- blink tables --------------------------------------------------------------------------------

void Command_Core::generate_all_message_for_blinking(bool blink)
{
    // Without a drag the tables are still built and posted, with nothing blinking or modulated, so
    // a release clears what the drag had marked. blink alone decides whether allowed targets
    // blink; the modulated marks depend on the drag only.
    const bool lfo_drag = modulation.lfo_destination_drag != 0;
    const bool envelope_drag = modulation.envelope_destination_drag != 0;
    const bool any_drag = lfo_drag || envelope_drag;
    const int kind = lfo_drag ? 1 : (envelope_drag ? 0 : -1);
    // The AHDSR drag's rule overrides the LFO drag's when both are under way.
    const bool lfo_rules = lfo_drag && !envelope_drag;

    // A table that cannot get a trace for every modulated entry is handed back and not posted.
    auto post_table = [this](int code, auto* table, bool complete)
    {
        if (complete)
            poster.POST(true, code, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, table, nullptr, nullptr);
        else
        {
            blink_tables.give(table);
            blink_tables.count_drop();
        }
    };

    if (KnobBlinkTable* knobs = blink_tables.take_knob_table())
    {
        bool complete = true;
        for (int k = 0; k < kKnobCount; ++k)
        {
            const bool rule = envelope_drag ? RV_Allow_ADSR_Bind_Knob(k) : (lfo_drag && RV_Allow_LFO_Bind_Knob(k));
            const bool modulated = any_drag && rule && Knob_Modulated_By(lfo_rules, k);
            knobs->level[k] = block_state.blink_phase;
            knobs->position[k] = modulation.knob_trace_position[k];
            knobs->trace[k] = nullptr;
            knobs->blinking[k] = blink && rule && knob_is_destination[k] ? 1 : 0;
            knobs->modulated[k] = modulated ? 1 : 0;
            knobs->letters[k] = nullptr;
            knobs->kind[k] = kind;
            if (!modulated) continue;
            // attach_trace stands first so that it runs for this knob even after an earlier
            // failure; complete stays false once any trace was missing.
            complete = attach_trace(blink_tables, *knobs, k, modulation.knob_trace) && complete;
            // The letters pointer refers to text inside the same table, so it stays valid only as
            // long as the table itself.
            if (lfo_rules ? Write_LFO_Letters_On_Knob(k, knobs->letter_text[k])
                          : Write_ADSR_Letters_On_Knob(k, knobs->letter_text[k]))
                knobs->letters[k] = knobs->letter_text[k];
        }
        post_table(cmd::KnobBlinkTable, knobs, complete);
    }
    else
        blink_tables.count_drop();

    if (ControlBlinkTable* controls = blink_tables.take_control_table())
    {
        bool complete = true;
        for (int c = 0; c < kControlCount; ++c)
        {
            const bool target = any_drag && Allow_Bind_Other_Control(c);
            const bool modulated = target && Control_Modulated_By(lfo_rules, c);
            controls->level[c] = block_state.blink_phase;
            controls->position[c] = modulation.oc_trace_position[c];
            controls->trace[c] = nullptr;
            controls->blinking[c] = blink && target ? 1 : 0;
            controls->modulated[c] = modulated ? 1 : 0;
            controls->letters[c] = nullptr;
            controls->kind[c] = kind;
            if (!modulated) continue;
            complete = attach_trace(blink_tables, *controls, c, modulation.oc_trace) && complete;
            if (lfo_rules && Write_LFO_Letters_On_Knob(c + 100, controls->letter_text[c]))
                controls->letters[c] = controls->letter_text[c];
        }
        post_table(cmd::ControlBlinkTable, controls, complete);
    }
    else
        blink_tables.count_drop();

    if (current_page == 3) return;
    LightBlinkTable* lights = blink_tables.take_light_table();
    if (lights == nullptr)
    {
        blink_tables.count_drop();
        return;
    }
    for (int i = 0; i < kSelectorLightCount; ++i)
    {
        bool target = false;
        if (lfo_rules)
        {
            // Only sources from the dragged LFO's number upward are targets: dragging LFO 2 marks
            // lights 2, 3 and 4, and light 7 from the group of three.
            if (i < 5)
                target = i >= modulation.drag_lfo;
            else if (i < 8)
                target = i - 5 >= modulation.drag_lfo;
            else
                target = i <= 20;
        }
        else if (envelope_drag)
        {
            if (i < 5)
                target = i > shown_envelope;
            else if (i < 8)
                target = i - 5 > modulation.drag_envelope;
            else
                target = true;
        }
        bool modulated = false;
        // Several lights share one control: 8 to 12 follow control 35, 13 to 17 control 39 and 18
        // to 20 control 50.
        if (any_drag && i >= 8 && i <= 20)
            modulated = Control_Modulated_By(lfo_rules, i <= 12 ? 35 : (i <= 17 ? 39 : 50));
        lights->level[i] = block_state.blink_phase;
        lights->blinking[i] = blink && target ? 1 : 0;
        lights->modulated[i] = modulated ? 1 : 0;
        lights->kind[i] = kind;
    }
    poster.POST(true, cmd::LightBlinkTable, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, lights, nullptr, nullptr);
}

// --- options and values --------------------------------------------------------------------------

void Command_Core::Update_all_options_to_GUI()
{
    // Cleared before the test for an editor, so with nobody listening the request is dropped;
    // Create_And_Send_Message_To_Create_GUI sends the options to a new editor anyway.
    options_refresh_pending = false;
    if (!Editor_Listening()) return;
    OptionList* list = option_lists.take();
    if (list == nullptr)
    {
        // Every list is still with the editor: a later block posts the state as it is then.
        option_lists.count_drop();
        options_refresh_pending = true;
        return;
    }
    fill_option_list(*list, settings.options);
    poster.POST(true, cmd::OptionList, 0, 0, 0, 0, 0, 0, 0, settings.option_line_count, 0, 0, list, nullptr, nullptr);
}

// Controls with a host parameter are all posted. Among those without one, 27 to 29 only force a
// redraw and 5 to 9 are posted; the rest stay silent.
void Command_Core::update_OC_to_GUI(int c)
{
    if (c < 0 || c >= kControlCount) return;
    if (oc_param[c] != -1)
    {
        if (c >= 10 && c <= 14)
        {
            lfo_screen_repaint();
            poster.post_value(cmd::ControlValue, c, host_mirror.control_value[c], c);
        }
        else if (c == 29)
        {
            const int draw_mode = std::min(9, std::max(0, static_cast<int>(host_mirror.control_value[29] * 10.0f)));
            poster.POST(true, cmd::ControlValue, c, 0, 0, 0, host_mirror.control_value[c], 0, 0, c, 0, draw_mode,
                        nullptr, nullptr, nullptr);
            redraw_oscillator(true);
        }
        else
            poster.post_value(cmd::ControlValue, c, host_mirror.control_value[c], c);
        return;
    }
    if (c >= 27 && c <= 29) redraw_oscillator(true);
    if (c >= 5 && c <= 9) poster.post_value(cmd::ControlValue, c, host_mirror.control_value[c], c);
}

void Command_Core::update_ALL_knob_and_OC_to_GUI()
{
    for (int k = 0; k < kKnobCount; ++k)
        poster.post_value(cmd::KnobValue, k, host_mirror.knob_value[k], k);
    for (int c = 0; c < kControlCount; ++c)
        update_OC_to_GUI(c);
}

// --- the whole state for a new editor ------------------------------------------------------------

void Command_Core::Create_And_Send_Message_To_Create_GUI(bool /*unused*/)
{
    Post_Path_Texts();

    preset_store.update_preset_manager_names_to_gui();
    poster.post_code(cmd::FrameBackground);

    RV_Refresh_Zones();
    Update_all_options_to_GUI();
    poster.post_index(cmd::ShownPage, 0, current_page);

    generate_all_message_for_blinking(false);

    settle_learn_state_for_page(current_page);

    // With shown_lfo out of range, LFO 0 cannot pass for the one already shown when it is selected
    // next.
    shown_lfo = -1;
    switch_to_lfo(0);
    poster.post_code(cmd::ShownEnvelope);

    Update_All_Black_Zone();
    shown_frame = -1;
    RV_Update_LFO_Light_State_STRAIGHT();
    for (int light = 0; light < kSelectorLightCount; ++light)
    {
        poster.post_value(cmd::LightLevel, light, selector_light_level[light], light);
        light_changed[light] = 0;
    }

    // Sets the pointer here as well because redraw_oscillator returns before moving it when OSC 1
    // is off.
    if (tables.frame_buffer != nullptr && tables.frame_count > 0)
    {
        int frame = static_cast<int>(static_cast<float>(tables.frame_count) * host_mirror.knob_value[28]) % tables.frame_count;
        if (frame < 0) frame = 0;
        shown_frame_pointer = tables.frame_buffer + static_cast<size_t>(frame) * kFrameSize;
    }
    oscillator_redraw_pending = 1;
    redraw_oscillator(true);
    redraw_oscillator(true);

    update_ALL_knob_and_OC_to_GUI();
}
