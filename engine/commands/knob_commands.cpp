/*
 * Answers editor records about knobs, zones, lights and destination drags, and serves the editor's
 * periodic requests. Handlers update host_mirror, tables and modulation and post the result back
 * through poster. A destination drag spans several records: a press through destination_drag
 * stores the source, slot and starting values in modulation, the enter and leave commands bind or
 * undo through hover_bind, and a release ends it. The hover commands therefore do nothing unless a
 * press came first. Knob presses and drags share Post_Value_Text, which also lights the knob's
 * zone if that option is on.
 */
#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"
#include "formats/options_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The engine's answers to knob presses and drags, section switches, selector lights, destination
// drags and the editor timer's periodic requests. Every index that arrives in a record is checked
// before it addresses a table; a record with an index out of range is ignored.

namespace
{
constexpr int kOptionAutoLightUpPanels = kOptAutoLightUpPanels;
constexpr int kOptionSnapFrameEffect = kOptSnapOsc1FrameEffect;
constexpr int kOptionSnapDrawSize = kOptSnapOsc1DrawSize;
constexpr int kOptionSemitonesSnap = kOptOscSemitonesSnap;

bool is_knob(int k)
{
    return k >= 0 && k < kKnobCount;
}
bool is_control(int c)
{
    return c >= 0 && c < kControlCount;
}
float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}
} // namespace

// --- shared steps --------------------------------------------------------------------------------

float Command_Core::Grid_Snap(float value, double points)
{
    // A one-point grid has no step and would divide by zero below; a bend range of 0 arrives here
    // as one point.
    if (points <= 1.0) return 0.0f;
    // The points divide 0..1 evenly, both ends included: 17 points are 1/16 apart, so 0.3 snaps to
    // 5/16 = 0.3125. A value midway goes to the higher point.
    const double step = 1.0 / (points - 1.0);
    const int last = static_cast<int>(points);
    for (int i = 0; i <= last; ++i)
        if ((i - 0.5) * step <= value && value < (i + 0.5) * step) return static_cast<float>(i * step);
    return value;
}

// Maps a zone to the control that holds its on/off state, or -1 for zones without one. Zones 9 and
// 10 are crossed: 9 uses control 52 and 10 uses 51.
int Command_Core::Zone_Switch_Control(int zone)
{
    switch (zone)
    {
    case 1:
        return 24;
    case 3:
        return 33;
    case 4:
        return 37;
    case 6:
        return 36;
    case 7:
        return 40;
    case 8:
        return 26;
    case 9:
        return 52;
    case 10:
        return 51;
    case 11:
        return 53;
    default:
        return -1;
    }
}

int Command_Core::Effects_Zone_State() const
{
    return (host_mirror.control_value[51] == 1.0f || host_mirror.control_value[52] == 1.0f ||
            host_mirror.control_value[53] == 1.0f)
               ? 1
               : 0;
}

void Command_Core::Mark_Preset_Modified()
{
    preset_store.preset_modified = 1;
    preset_store.preset_modified_changed = 1;
}

// Forces the whole frame view to be drawn again: the -1 in shown_frame differs from every real
// frame number. With OSC 1 off the request stays pending.
void Command_Core::Frame_View_Refresh()
{
    oscillator_redraw_pending = 1;
    shown_frame = -1;
    redraw_oscillator(true);
}

// Gets the sentence into value_text first, then posts at most 127 bytes of it. The zone is lit
// before the range test, so a control without a host parameter can still light its panel.
void Command_Core::Post_Value_Text(int param, float value, int zone)
{
    RV_Get_Sentence_To_Print(param, value, 0, false);
    RV_Function_Auto_On_Zone(zone);
    // A control without a host parameter has no value line to show.
    if (param < 0 || param >= kHostParamCount) return;
    if (char* text = poster.new_post_text(value_text[0], strnlen(value_text[0], 127), 128))
        poster.POST(true, cmd::ValueText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
}

// Chooses the parameter for MIDI learn, on page 3 only. State 2 is set back to 1 first, so both
// states accept a new choice. Negative numbers pass through as the selection, while numbers past
// the last parameter become -1.
void Command_Core::MIDI_Learn_Select(int param)
{
    if (current_page != 3) return;
    generate_all_message_for_MIDI_menu(true);
    if (notes.learn_state == 2) notes.learn_state = 1;
    if (notes.learn_state == 1)
    {
        notes.learn_param = param;
        if (param >= 0 && param < kHostParamCount)
        {
            auto erase = [&]
            {
                notes.param_controller[param] = -1;
                notes.param_channel[param] = 0;
                notes.param_range_low[param] = 0.0f;
                notes.param_range_high[param] = 1.0f;
                notes.learn_state = 1;
                notes.learn_param = -1;
            };
            const int knob = host_mirror.host_to_knob[param];
            const int control = host_mirror.host_to_control[param];
            // A parameter drives a knob or a control; the knob is looked up first, and a parameter
            // with neither keeps the selection without a captured value.
            if (knob != -1 && is_knob(knob))
            {
                // The reverb size cannot be learnt.
                if (knob == 70)
                    notes.learn_param = -1;
                else if (modifier_shift)
                    erase();
                else
                    notes.learn_captured_value = host_mirror.knob_value[knob];
            }
            else if (control != -1 && is_control(control))
            {
                if (modifier_shift)
                    erase();
                else
                    notes.learn_captured_value = host_mirror.control_value[control];
            }
        }
        else
            notes.learn_param = param < 0 ? param : -1;
    }
    send_midi_screen_info();
}

// Returns the position a dragged knob should catch on. The grid depends on the knob, on options
// and on Shift or Alt; a knob that matches no rule is only clamped.
float Command_Core::Snap_Knob_Value(int knob, float value)
{
    float v = clamp01(value);
    // Tries both grids and keeps the closer point. For 0.3 the 17-point grid offers 0.3125 and the
    // 25-point grid 0.2917, so 0.2917 wins; a tie goes to the 25-point grid.
    auto nearer_of_17_and_25 = [](float x)
    {
        const float a = Grid_Snap(x, 17.0);
        const float b = Grid_Snap(x, 25.0);
        return std::fabs(a - x) < std::fabs(b - x) ? a : b;
    };
    switch (knob)
    {
    case 26:
    case 32:
    case 35:
        if (settings.Get_Option_Switch(kOptionSemitonesSnap)) v = Grid_Snap(v, 73.0);
        break;
    case 29:
        if (settings.Get_Option_Switch(kOptionSnapFrameEffect)) return clamp01(nearer_of_17_and_25(v));
        break;
    case 30:
        if (settings.Get_Option_Switch(kOptionSnapDrawSize)) return clamp01(nearer_of_17_and_25(v));
        break;
    case 56:
        v = Grid_Snap(v, 9.0);
        break;
    case 62:
        v = Grid_Snap(v, 8.0);
        break;
    case 63:
        if (modifier_alt) v = Grid_Snap(v, 17.0);
        break;
    case 66:
        v = Grid_Snap(v, 24.0);
        break;
    case 74:
        // Pitch bend snaps to whole semitones of the current ranges unless Alt is held.
        if (!modifier_alt)
        {
            // Each half is stretched to 0..1, snapped and folded back, so the centre 0.5 stays
            // fixed. With an upward range of 2, 0.8 becomes 0.6, snaps to 0.5 and returns as 0.75;
            // a range of 0 returns the centre.
            if (v > 0.5f)
                v = 0.5f + 0.5f * Grid_Snap((v - 0.5f) * 2.0f, notes.bend_up_range + 1.0);
            else if (v < 0.5f)
                v = 0.5f - 0.5f * Grid_Snap((0.5f - v) * 2.0f, notes.bend_down_range + 1.0);
        }
        break;
    default:
        break;
    }

    // With Shift, tempo-synced envelope times catch on sixteenths of the two-bar span.
    static const int kTimeKnobs[] = {38, 39, 40, 42, 44, 45, 46, 48, 50, 51, 52, 54};
    if (modifier_shift && std::find(std::begin(kTimeKnobs), std::end(kTimeKnobs), knob) != std::end(kTimeKnobs))
    {
        const int envelope = std::min(2, std::max(0, shown_envelope));
        const int mode = std::min(static_cast<int>(host_mirror.control_value[44 + envelope] * 5.0f), 4);
        if (mode == 2 || mode == 3)
        {
            // The snapping is done on the fourth power of the position. At 0.7 that is 0.2401,
            // which snaps to 4/16, and two square roots bring it back as 0.7071.
            const float q = Grid_Snap(v * v * v * v, 17.0);
            const float e = std::sqrt(std::sqrt(q));
            // The knob is caught only within 0.04 of the grid point and moves freely elsewhere: at
            // 0.4 the nearest point maps back to 0, so 0.4 stays.
            if (std::fabs(v - e) < 0.04f) v = e;
        }
    }
    return clamp01(v);
}

void Command_Core::RV_Function_Auto_On_Zone(int zone)
{
    if (zone < 0 || zone >= Engine_Tables::kZoneCount) return;
    if (!settings.Get_Option_Switch(kOptionAutoLightUpPanels) || tables.zone_on[zone] == 1) return;
    // The flag is set even for a zone without a switch control; the records below go out only if
    // there is one and it was at 0.
    tables.zone_on[zone] = 1;
    const int control = Zone_Switch_Control(zone);
    if (control < 0 || host_mirror.control_value[control] != 0.0f) return;
    host_mirror.control_value[control] = 1.0f;
    poster.post_index(cmd::ZoneState, zone, zone, 1);
    if (zone >= 9 && zone <= 11) poster.post_index(cmd::ZoneState, 12, 12, 1);
}

// A box is lit when the send has a destination and its amount is away from the neutral 0.5. The
// test for a valid knob comes before the mirror is indexed.
void Command_Core::Post_Destination_Box(int slot, int destination, int send_knob)
{
    const int lit = destination != 0 && is_knob(send_knob) && host_mirror.knob_value[send_knob] != 0.5f ? 1 : 0;
    poster.post_index(cmd::SendDestination, slot, destination, lit);
}

// --- knobs ---------------------------------------------------------------------------------------

void Command_Core::Command_565_Knob_Press(COMMAND_POST* post)
{
    const int k = post->i1;
    if (!is_knob(k)) return;
    const int p = host_mirror.knob_to_host[k];
    MIDI_Learn_Select(p);
    Post_Value_Text(p, host_mirror.knob_value[k], knob_zone[k]);
    Mark_Preset_Modified();
    if (k == 28)
    {
        poster.POST(true, cmd::ControlValue, 27, 0, 0, 0, host_mirror.knob_value[28],
                    static_cast<float>(tables.frame_count), 0, 27, 0, 0, nullptr, nullptr, nullptr);
        Frame_View_Refresh();
    }
    else if (k == 29 || k == 30)
        Frame_View_Refresh();
}

void Command_Core::Command_569_Knob_Drag(COMMAND_POST* post)
{
    const int k = post->i1;
    if (!is_knob(k)) return;
    // The value itself reaches the engine through the host parameter the knob has set.
    const float v = Snap_Knob_Value(k, post->f1);
    // The snapped value feeds the text and the position record only; the mirror is not written
    // here, and redraw_oscillator goes on reading the mirror.
    Post_Value_Text(host_mirror.knob_to_host[k], v, knob_zone[k]);
    Mark_Preset_Modified();
    if (k == 28)
    {
        poster.POST(true, cmd::ControlValue, 27, 0, 0, 0, v, static_cast<float>(tables.frame_count), 0, 27, 0, 0,
                    nullptr, nullptr, nullptr);
        shown_frame = -1;
        oscillator_redraw_pending = 1;
        redraw_oscillator(true);
    }
    else if (k == 30)
    {
        // The pen returns to the middle of the view. shown_frame is left alone, so an unchanged
        // frame is not drawn again.
        pen_target_x = 0.5f;
        pen_target_y = 0.5f;
        redraw_oscillator(true);
    }
    else if (k == 29)
        Frame_View_Refresh();
}

// --- zones and lights ----------------------------------------------------------------------------

void Command_Core::Command_570_Zone_Switch(COMMAND_POST* post)
{
    const int z = post->i1;
    if (z < 0 || z >= Engine_Tables::kZoneCount) return;
    tables.zone_on[z] = tables.zone_on[z] ? 0 : 1;
    const int control = Zone_Switch_Control(z);
    if (control >= 0)
    {
        const int state = tables.zone_on[z];
        host_mirror.control_value[control] = state ? 1.0f : 0.0f;
        poster.post_index(cmd::ZoneState, z, z, state);
        if (z >= 9 && z <= 11)
        {
            // Must follow the write to the control, which Effects_Zone_State reads.
            poster.post_index(cmd::ZoneState, 12, 12, Effects_Zone_State());
            if (state == 0)
            {
                if (z == 9)
                    chain.clear_multi_effect_request = true;
                else if (z == 10)
                    chain.clear_delay_request = true;
                else
                    chain.clear_reverb_request = true;
            }
        }
    }
    Mark_Preset_Modified();
}

void Command_Core::Command_572_Show_Envelope(COMMAND_POST* post)
{
    const int e = std::min(2, std::max(0, post->i1));
    if (e != shown_envelope)
    {
        shown_envelope = e;
        RV_Update_LFO_Light_State_STRAIGHT();
    }
    poster.post_index(cmd::ShownEnvelope, 0, shown_envelope);
    refresh_all_destination();
}

// Toggles control 55. Switching legato on raises mono, control 54, if it was at 0; switching it
// off leaves mono as it is.
void Command_Core::Command_576_Legato_Light(COMMAND_POST*)
{
    // Legato never stays on without mono.
    if (host_mirror.control_value[55] != 1.0f)
    {
        host_mirror.control_value[55] = 1.0f;
        if (host_mirror.control_value[54] == 0.0f) host_mirror.control_value[54] = 1.0f;
    }
    else
        host_mirror.control_value[55] = 0.0f;
    RV_Update_LFO_Light_State_STRAIGHT();
    poster.post_code(cmd::LegatoMonoLights);
    Mark_Preset_Modified();
}

// Toggles control 54. Switching mono off takes legato with it, which keeps the rule that legato
// needs mono.
void Command_Core::Command_577_Mono_Light(COMMAND_POST*)
{
    if (host_mirror.control_value[54] == 1.0f)
    {
        host_mirror.control_value[54] = 0.0f;
        if (host_mirror.control_value[55] == 1.0f) host_mirror.control_value[55] = 0.0f;
    }
    else
        host_mirror.control_value[54] = 1.0f;
    RV_Update_LFO_Light_State_STRAIGHT();
    poster.post_code(cmd::LegatoMonoLights);
    Mark_Preset_Modified();
}

void Command_Core::Command_581_Set_Other_Control(COMMAND_POST* post)
{
    const int c = post->i1;
    if (!is_control(c)) return;
    const float v = clamp01(post->f1);
    // Leaving the note sequencer must not leave its notes hanging.
    if (c >= 10 && c <= 14 && std::min(static_cast<int>(host_mirror.control_value[c] * 18.0f), 17) == 17)
        voice_engine.Nice_Force_Stop_All_Voice();
    // Written only after the sequencer test above, which needs the shape still in force; shape 17
    // there starts at 17/18, about 0.944.
    host_mirror.control_value[c] = v;
    const int p = oc_param[c];
    RV_Get_Sentence_To_Print(p, v, 0, false);
    RV_Function_Auto_On_Zone(oc_zone[c]);
    // Read after the write, so a change to control 29 itself sends its new draw mode; 0.35 gives
    // mode 3.
    const int draw_mode = std::min(9, std::max(0, static_cast<int>(host_mirror.control_value[29] * 10.0f)));
    poster.POST(true, cmd::ControlValue, c, 0, 0, 0, v, 0, 0, c, 0, draw_mode, nullptr, nullptr, nullptr);
    if (c >= 10 && c <= 14) tables.send_new_lfo_frame_to_gui(c - 10);
    if (p >= 0 && p < kHostParamCount)
    {
        if (char* text = poster.new_post_text(value_text[0], strnlen(value_text[0], 127), 128))
            poster.POST(true, cmd::ValueText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
    }
    Mark_Preset_Modified();
}

// --- destination drags ---------------------------------------------------------------------------

namespace
{
// The engine fields of one kind of destination drag: an LFO's send (box slots 0..2, records 526)
// or an envelope's send (box slots 3..5, records 527).
struct Drag_Kind
{
    // Several members are references into the engine, so writing through even a const Drag_Kind
    // changes the live drag state. The object is built afresh for each command and must not
    // outlive the engine.
    bool lfo;
    uint8_t& active;
    int& source;            // the LFO 0..4 or envelope 0..2 whose send is dragged
    int& slot;              // the send 0..2
    int& knob;              // the send's amount knob
    int& start_destination; // restored when the drag leaves the target it bound
    float& start_value;     // the amount knob at the start of the drag
    int32_t (*sends)[3];    // [source][slot]: the send's destination
    const int& shown;       // the LFO or envelope the editor shows
    int last_source;        // highest source: 4 (five LFOs) or 2 (three envelopes)
    int box_offset;         // first box slot of the kind
    int first_knob;         // amount knob of source 0, send 0
    int code;               // record telling the editor that a drag runs or ended
};

Drag_Kind lfo_drag(Command_Core& e)
{
    return {true,
            e.modulation.lfo_destination_drag,
            e.modulation.drag_lfo,
            e.modulation.drag_lfo_slot,
            e.modulation.drag_lfo_knob,
            e.modulation.drag_lfo_start_destination,
            e.modulation.drag_lfo_start_value,
            e.tables.lfo_send_destination,
            e.shown_lfo,
            4,
            0,
            0,
            526};
}

Drag_Kind envelope_drag(Command_Core& e)
{
    return {false,
            e.modulation.envelope_destination_drag,
            e.modulation.drag_envelope,
            e.modulation.drag_envelope_slot,
            e.modulation.drag_envelope_knob,
            e.modulation.drag_envelope_start_destination,
            e.modulation.drag_envelope_start_value,
            e.tables.envelope_send_destination,
            e.shown_envelope,
            2,
            3,
            15,
            527};
}

// A press (down) on box slot `boxSlot` starts dragging the shown source's send; a release ends
// any drag of the kind.
void destination_drag(Command_Core& e, const Drag_Kind& k, bool down, int boxSlot)
{
    e.block_state.blink_phase = 0.0f;
    if (down)
    {
        // Box slot 4 of an envelope becomes send 1. A slot of the other kind falls outside 0 to 2
        // and leaves the drag state untouched.
        const int slot = boxSlot - k.box_offset;
        if (slot < 0 || slot > 2 || k.shown < 0 || k.shown > k.last_source) return;
        k.active = 1;
        k.source = k.shown;
        k.slot = slot;
        k.knob = k.first_knob + 3 * k.shown + slot;
        // The old destination and amount are saved before any hover can change them, since leaving
        // a target restores both.
        k.start_destination = k.sends[k.shown][slot];
        k.start_value = e.host_mirror.knob_value[k.knob];
        e.modulation.blink_changed = 1;
        e.poster.post_index(k.code, 0, 1);
        e.generate_all_message_for_blinking(true);
    }
    else
    {
        // A release keeps whatever binding the last hover made; only the active flag is dropped.
        k.active = 0;
        e.poster.post_code(k.code);
        e.generate_all_message_for_blinking(false);
        e.modulation.blink_changed = 1;
    }
}

// Binds (enter) or unbinds (leave) the dragged send of one kind to the destination that drives
// `element`, through the given destination table. `allow(lfo)` says whether the kind may bind.
template <typename Allow>
void hover_bind_kind(Command_Core& e, const Drag_Kind& k, bool enter, const int32_t* table, int element, Allow allow)
{
    if (!k.active || k.source < 0 || k.source > k.last_source || k.slot < 0 || k.slot > 2) return;
    int& send = k.sends[k.source][k.slot];
    if (enter)
    {
        // The table gives the element for each destination, so it is searched backwards from
        // element to destination; a refused or unknown element leaves the send as it was.
        if (allow(k.lfo))
            for (int d = 0; d < Engine_Tables::kDestinationCount; ++d)
                if (table[d] == element)
                {
                    send = d;
                    // The editor may have moved on to another source during the drag; its boxes
                    // are then left alone.
                    if (k.source == k.shown) e.Post_Destination_Box(k.slot + k.box_offset, d, k.knob);
                    // An LFO's binding also refreshes the blinking and echoes its amount knob.
                    if (k.lfo) e.modulation.blink_changed = 1;
                    // A neutral send is turned fully up so the new binding is heard at once.
                    if (k.start_value == 0.5f)
                    {
                        e.host_mirror.set_knob(true, k.knob, 1.0f);
                        if (k.lfo)
                            e.poster.post_value(cmd::KnobValue, k.knob, e.host_mirror.knob_value[k.knob], k.knob);
                    }
                }
    }
    else
    {
        int first = -1;
        for (int d = 0; d < Engine_Tables::kDestinationCount && first < 0; ++d)
            if (table[d] == element) first = d;
        // Undoes only a binding to this element. A send that started on destination 3 and was
        // hovered to 7 goes back to 3 with its starting amount, while one that an entry elsewhere
        // has rebound is kept.
        if (send == first)
        {
            send = k.start_destination;
            if (k.source == k.shown) e.Post_Destination_Box(k.slot + k.box_offset, send, k.knob);
            e.host_mirror.set_knob(true, k.knob, k.start_value);
        }
    }
}

// Shared body of the hover commands: the LFO drag, then the envelope drag.
template <typename Allow>
void hover_bind(Command_Core& e, bool enter, bool accepts, const int32_t* table, int element, Allow allow)
{
    if (!accepts) return;
    // Both kinds are tried; the one without an active drag returns at once.
    hover_bind_kind(e, lfo_drag(e), enter, table, element, allow);
    hover_bind_kind(e, envelope_drag(e), enter, table, element, allow);
}
} // namespace

void Command_Core::Command_582_LFO_Destination_Drag(COMMAND_POST* post)
{
    destination_drag(*this, lfo_drag(*this), post->i2 == 1, post->i1);
}

void Command_Core::Command_583_Envelope_Destination_Drag(COMMAND_POST* post)
{
    destination_drag(*this, envelope_drag(*this), post->i2 == 1, post->i1);
}

void Command_Core::Command_584_Blink_Tables(COMMAND_POST*)
{
    generate_all_message_for_blinking(true);
}

void Command_Core::Command_585_Enter_Knob(COMMAND_POST* post)
{
    const int k = post->i1;
    if (!is_knob(k)) return;
    hover_bind(*this, true, knob_is_destination[k] != 0, Command_Core::destination_knob, k,
               [&](bool lfo) { return lfo ? RV_Allow_LFO_Bind_Knob(k) : RV_Allow_ADSR_Bind_Knob(k); });
}

// The binding rule is not consulted when leaving, so it is passed as true; the comparison with the
// current destination decides instead.
void Command_Core::Command_586_Leave_Knob(COMMAND_POST* post)
{
    const int k = post->i1;
    if (!is_knob(k)) return;
    hover_bind(*this, false, knob_is_destination[k] != 0, Command_Core::destination_knob, k, [](bool) { return true; });
}

void Command_Core::Command_587_Enter_Other_Control(COMMAND_POST* post)
{
    const int c = post->i1;
    if (!is_control(c)) return;
    hover_bind(*this, true, oc_is_target[c] != 0, Command_Core::destination_oc, c,
               [&](bool) { return Allow_Bind_Other_Control(c); });
}

void Command_Core::Command_588_Leave_Other_Control(COMMAND_POST* post)
{
    const int c = post->i1;
    if (!is_control(c)) return;
    hover_bind(*this, false, oc_is_target[c] != 0, Command_Core::destination_oc, c, [](bool) { return true; });
}

// Sets a destination picked directly for one of the six boxes: 0 to 2 for the shown LFO, 3 to 5
// for the shown envelope. No drag needs to be active.
void Command_Core::Command_589_Choose_Destination(COMMAND_POST* post)
{
    const int d = post->i1;
    const int slot = post->index;
    if (d < 0 || d >= Engine_Tables::kDestinationCount || slot < 0 || slot > 5) return;
    int knob;
    if (slot < 3)
    {
        if (shown_lfo < 0 || shown_lfo > 4) return;
        tables.lfo_send_destination[shown_lfo][slot] = d;
        knob = 3 * shown_lfo + slot;
    }
    else
    {
        if (shown_envelope < 0 || shown_envelope > 2) return;
        tables.envelope_send_destination[shown_envelope][slot - 3] = d;
        knob = 15 + 3 * shown_envelope + slot - 3;
    }
    Post_Destination_Box(slot, d, knob);
    // "NA" makes the send neutral; a real destination on a neutral send turns it fully up.
    if (d == 0)
        host_mirror.set_knob(true, knob, 0.5f);
    else if (host_mirror.knob_value[knob] == 0.5f)
        host_mirror.set_knob(true, knob, 1.0f);
    else
        return;
    // Reached only when the amount was written; a real destination on a send that is not neutral
    // keeps its amount and needs no echo.
    poster.post_value(cmd::KnobValue, knob, host_mirror.knob_value[knob], knob);
}

void Command_Core::Command_590_Light_Drag_Blink(COMMAND_POST*)
{
    if (current_page == 3) return;
    // A source of -1 means no such drag. LFO drags pulse lights 0 to 4 and envelope drags 5 to 7,
    // all at the same phase.
    if (modulation.lfo_drag_source != -1)
        for (int light = 0; light < 5; ++light)
            poster.POST(true, cmd::LightBlink, light, 0, 0, 0, block_state.blink_phase, 0, 0, 1, 0, 8, nullptr, nullptr,
                        nullptr);
    if (modulation.envelope_drag_source != -1)
        for (int light = 5; light < 8; ++light)
            poster.POST(true, cmd::LightBlink, light, 0, 0, 0, block_state.blink_phase, 0, 0, 1, 0, 9, nullptr, nullptr,
                        nullptr);
}

// --- periodic requests ---------------------------------------------------------------------------

void Command_Core::Command_601_Lights_And_LFO_Screen(COMMAND_POST*)
{
    RV_Update_LFO_Light_State_STRAIGHT();
    const int t = std::min(4, std::max(0, shown_lfo));
    const int shape = std::min(static_cast<int>(host_mirror.control_value[10 + t] * 18.0f), 17);
    const int plain_rate = std::min(static_cast<int>(clamp01(host_mirror.control_value[15 + t]) * 44.0f), 43);
    bool live = false;
    if (voice_engine.sound_active)
    {
        const int mode = get_view_mode();
        const bool with_modulation = mode == 0 || mode == 1 || mode == 3;
        // The modulated rate only decides whether the display runs; the rate posted is the plain
        // one of the control.
        const float rate = clamp01(host_mirror.control_value[15 + t] +
                                   (with_modulation ? modulation.Get_LFO_Rate_Modulation(t) : 0.0f));
        // A rate step above 10 means a rate of at least 11/44, which is 0.25; slower LFOs are not
        // animated.
        if (static_cast<int>(rate * 44.0f) > 10)
        {
            if (shape != 17)
            {
                // An LFO whose three sends all sit at the neutral 0.5 is treated as idle and not
                // animated. LFO 2 has knobs 6, 7 and 8.
                const bool all_neutral = host_mirror.knob_value[3 * t] == 0.5f &&
                                         host_mirror.knob_value[3 * t + 1] == 0.5f &&
                                         host_mirror.knob_value[3 * t + 2] == 0.5f;
                if (!all_neutral)
                {
                    lfo_display_speed = modulation.Get_LFO_Live_Speed(t, voice_engine.shown_voice) * 1000.0f;
                    lfo_display_phase = modulation.Get_LFO_Live_Phase(t, voice_engine.shown_voice);
                    live = true;
                }
            }
            else
            {
                const int step = modulation.Get_Sequencer_Step(t);
                // Sixteen steps span the display, so step 4 gives phase 0.25; a negative step
                // keeps the last phase.
                if (step >= 0) lfo_display_phase = static_cast<float>(step) * 0.0625f;
                live = true;
            }
        }
    }
    if (live)
    {
        if (shape == 4 || shape == 6) tables.send_new_lfo_frame_to_gui(t);
        poster.POST(true, cmd::LfoScreen, 0, 0, 0, 0, lfo_display_phase, lfo_display_speed, 0, shape, plain_rate, 1,
                    nullptr, nullptr, nullptr);
        lfo_display_active = 1;
        return;
    }
    // When the animation stops, one last record goes out with the cursor off; clearing the flag
    // keeps later idle requests from repeating it.
    if (lfo_display_active)
    {
        poster.POST(true, cmd::LfoScreen, 0, 0, 0, 0, lfo_display_phase, lfo_display_speed, 0, shape, plain_rate, 0,
                    nullptr, nullptr, nullptr);
        poster.POST(true, cmd::ControlValue, 27, 0, 0, 0, host_mirror.knob_value[28],
                    static_cast<float>(tables.frame_count), 0, 27, 0, 0, nullptr, nullptr, nullptr);
        lfo_display_active = 0;
    }
}

void Command_Core::Command_602_Tube_Animation(COMMAND_POST*)
{
    chain.tube_meter_request = true;
}

void Command_Core::Command_603_Frame_View(COMMAND_POST*)
{
    // Setting the flag makes the unforced call below go through, and the -1 asks for a full
    // drawing even when the frame is the same.
    oscillator_redraw_pending = 1;
    shown_frame = -1;
    redraw_oscillator(false);
}

void Command_Core::Command_655_Level_Meters(COMMAND_POST*)
{
    poster.POST(true, cmd::LevelMeters, 0, 0, 0, 0, voice_engine.output_meter_left, voice_engine.output_meter_right, 0,
                0, 0, 0, nullptr, nullptr, nullptr);
}
