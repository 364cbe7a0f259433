#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/notes/note_input.h"
#include "engine/tables/engine_tables.h"
#include "engine/command_codes.h"

#include <cmath>
#include <limits>

#include "engine/Engine_Host.h"
#include "formats/host_param_table.h"

namespace
{
bool is_host_index(int index)
{
    return static_cast<unsigned>(index) < static_cast<unsigned>(kHostParamCount);
}
} // namespace

void Host_Mirror::Init_Host_Param_Maps()
{
    for (int index = 0; index < kHostParamCount; ++index)
    {
        const Host_Param_Entry* entry = host_param_entry(index);
        host_param_kind[index] = entry->kind;
        host_param_class[index] = entry->param_class;
        host_to_knob[index] = entry->knob;
        host_to_control[index] = entry->control;
    }
    for (int32_t& host : knob_to_host)
        host = -1;
    for (int index = 0; index < kHostParamCount; ++index)
        if (host_to_knob[index] >= 0 && host_to_knob[index] < kKnobCount) knob_to_host[host_to_knob[index]] = index;
}

VARN_HOST_PARAM* Host_Mirror::get_host_Parameter(int index)
{
    if (!is_host_index(index)) return nullptr;
    // The constructor creates the records right after the first-time initialisation, so a
    // host's reset to default gives back the knob's or control's value after initialisation: the
    // playable start sound. Parameters that mirror nothing keep their middle.
    float mirrored = std::numeric_limits<float>::quiet_NaN();
    const int k = host_to_knob[index];
    const int c = host_to_control[index];
    if (host_param_class[index] == kHostParamClassKnob && k >= 0 && k < kKnobCount)
        mirrored = knob_value[k];
    else if (host_param_class[index] == kHostParamClassControl && c >= 0 && c < kControlCount)
        mirrored = control_value[c];
    const int kind = host_param_kind[index];
    if (kind < 0 || kind >= kHostParamKindCount) return nullptr;
    VARN_HOST_PARAM* record =
        engine_host != nullptr ? engine_host->create_host_param(index, kind, mirrored) : new VARN_HOST_PARAM();
    if (record == nullptr) return nullptr;
    record->in_use = 1;
    record->index = index;
    record->in_gesture = false;
    record->is_choice = host_param_kind_is_choice(kind) ? 1 : 0;
    record->choice_count = host_param_choice_count(kind);
    record->default_value = host_param_default_value(kind, mirrored);
    return record;
}

int32_t& Host_Mirror::Send_Destination(int send_knob)
{
    const int k = send_knob < 0 ? 0 : (send_knob > 23 ? 23 : send_knob);
    if (k < 15) return tables.lfo_send_destination[k / 3][k % 3];
    return tables.envelope_send_destination[(k - 15) / 3][(k - 15) % 3];
}

void Host_Mirror::my_setParameter_from_HOST(int index, float value)
{
    // A NaN or infinity is no parameter value: the engine keeps the one it has.
    if (!is_host_index(index) || !std::isfinite(value)) return;
    switch (host_param_class[index])
    {
    case kHostParamClassKnob:
    {
        const int k = host_to_knob[index];
        if (k >= 0 && k < kKnobCount)
        {
            set_knob(false, k, value);
            poster.post_value(cmd::KnobValue, k, knob_value[k], k);
        }
        break;
    }
    case kHostParamClassControl:
    {
        const int c = host_to_control[index];
        if (c >= 0 && c < kControlCount)
        {
            control_previous[c] = control_value[c];
            control_value[c] = value;
            command_core.update_OC_to_GUI(c);
        }
        break;
    }
    default: // reserved: mirrors nothing
        break;
    }
    // The LFO recorder follows every host change, also of parameters that mirror nothing.
    last_host_index = index;
    last_host_value = value;
}

void Host_Mirror::set_knob(bool echoToHost, int knob, float value)
{
    if (knob < 0 || knob >= kKnobCount) return;
    knob_previous[knob] = knob_value[knob];
    knob_value[knob] = value;

    // The send lights of the shown LFO (slots 0..2) and of the shown envelope (slots 3..5): lit
    // when the send modulates (not at the neutral 0.5) and has a destination.
    if (knob < 15 && knob / 3 == command_core.shown_lfo)
    {
        const int lit = (value != 0.5f && Send_Destination(knob) != 0) ? 1 : 0;
        poster.post_index(cmd::SendActive, knob % 3, 0, lit);
    }
    else if (knob >= 15 && knob < 24 && (knob - 15) / 3 == command_core.shown_envelope)
    {
        const int lit = (value != 0.5f && Send_Destination(knob) != 0) ? 1 : 0;
        poster.post_index(cmd::SendActive, (knob - 15) % 3 + 3, 0, lit);
    }

    if (knob == 29) // "OSC 1 Frm FX P.": the frame view is drawn with this effect amount
    {
        command_core.frame_effect_amount = value;
        command_core.redraw_oscillator(true);
    }

    if (!echoToHost) return;
    const int h = knob_to_host[knob];
    if (host_params != nullptr && h >= 0 && static_cast<size_t>(h) < host_params->size() &&
        (*host_params)[static_cast<size_t>(h)] != nullptr)
        HOST_PARAM_update_parameter_value_from_engine((*host_params)[static_cast<size_t>(h)], h);
    poster.post_value(cmd::KnobValue, knob, knob_value[knob], knob);
}

void Host_Mirror::HOST_PARAM_update_parameter_value_from_engine(VARN_HOST_PARAM* param, int index)
{
    if (param == nullptr || !is_host_index(index)) return;

    const int kind = host_param_kind[index];
    float* engine_value = nullptr; // the knob or control the parameter mirrors
    float* engine_previous = nullptr;
    int knob = -1;
    int control = -1;
    if (kind >= 8 && kind < kHostParamKindCount)
    {
        // The fine pitches and the frame effect are float parameters backed by other controls.
        switch (index)
        {
        case 39:
            control = 25;
            break;
        case 42:
            control = 28;
            break;
        case 51:
            control = 34;
            break;
        case 56:
            control = 38;
            break;
        default:
            knob = host_to_knob[index];
            if (knob < 0 || knob >= kKnobCount) return;
        }
        if (param->is_choice != 0) return;
    }
    else if (kind >= 0 && kind <= 7)
    {
        const int c = host_to_control[index];
        if (c >= 0 && c < kControlCount)
            control = c;
        else if (index == 98) // the choices backed by knobs: multi-effect, delay and sync types
            knob = 66;
        else if (index == 94)
            knob = 62;
        else if (index == 87)
            knob = 56;
        else
            return;
        if (param->is_choice == 0) return;
    }
    else
    {
        return;
    }
    if (knob >= 0)
    {
        engine_value = &knob_value[knob];
        engine_previous = &knob_previous[knob];
    }
    else
    {
        engine_value = &control_value[control];
        engine_previous = &control_previous[control];
    }
    const float value = *engine_value;

    if (param->is_choice != 0)
    {
        // A value between two items is rounded once, here, the way the host parameter rounds it,
        // and the engine keeps the item's value: the host hands back what the engine plays, so a
        // loaded or randomized sound never changes by itself a block later. A NaN goes out as the
        // parameter's default.
        const int count = param->choice_count;
        const int item =
            std::isnan(value) ? host_choice_index(param->default_value, count) : host_choice_index(value, count);
        const float stepped = host_choice_value(item, count);
        if (!(stepped == value))
        {
            if (*engine_previous == value || std::isnan(*engine_previous)) *engine_previous = stepped;
            *engine_value = stepped;
            if (knob >= 0)
                poster.post_value(cmd::KnobValue, knob, stepped, knob);
            else
                command_core.update_OC_to_GUI(control);
        }
        host_param_last_value[index] = stepped;
        if (engine_host != nullptr) engine_host->set_host_param_notifying_host(*param, stepped);
        return;
    }

    // A NaN would be re-applied by every block (NaN never equals the stored value), so it goes
    // out as the parameter's default instead.
    const float v = std::isnan(value) ? param->default_value : (value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value));
    // Read back through the range (plain value and back) the value can differ from v in the last
    // bits, most of all on the skewed level range. The block compares with what it reads back, so
    // that is the value to remember, or every push would come back once as a host change.
    host_param_last_value[index] = host_param_float_read_back(kind, v);
    if (engine_host != nullptr) engine_host->set_host_param_notifying_host(*param, v);
}

void Host_Mirror::HOST_PARAM_update_value_after_preset_load()
{
    if (host_params == nullptr || host_params->size() < static_cast<size_t>(kHostParamCount)) return;
    for (int index = 0; index < kHostParamCount; ++index)
        if (VARN_HOST_PARAM* record = (*host_params)[static_cast<size_t>(index)])
            HOST_PARAM_update_parameter_value_from_engine(record, index);

    command_core.Update_All_Black_Zone();
    command_core.lfo_screen_repaint();
    command_core.refresh_all_destination();
    command_core.redraw_oscillator(false);
    command_core.generate_all_message_for_blinking(true);
}

void Host_Mirror::RV_Function_Clean_Up_Sends()
{
    for (int k = 0; k < 24; ++k)
    {
        int32_t& destination = Send_Destination(k);
        int h = knob_to_host[k];
        if (h < 0) h = 0;
        if (destination != 0)
        {
            // A send at 0.5 that a MIDI controller drives keeps its destination.
            if (knob_value[k] == 0.5f && notes.param_controller[h] == -1) destination = 0;
        }
        else if (!(knob_value[k] == 0.5f)) // NaN included
        {
            knob_value[k] = 0.5f;
        }
    }
}
