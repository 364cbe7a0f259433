#include "engine/Gyrex_FX_ZS2.h"

#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/host_param_table.h"

namespace
{
bool is_host_index(int index)
{
    return static_cast<unsigned>(index) < static_cast<unsigned>(kHostParamCount);
}
} // namespace

void Gyrex_FX_ZS2::Init_Host_Param_Maps()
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

VARN_HOST_PARAM* Gyrex_FX_ZS2::get_host_Parameter(int index)
{
    if (!is_host_index(index)) return nullptr;
    return create_host_param_record(index, host_param_kind[index]);
}

int32_t& Gyrex_FX_ZS2::Send_Destination(int send_knob)
{
    const int k = send_knob < 0 ? 0 : (send_knob > 23 ? 23 : send_knob);
    if (k < 15) return lfo_send_destination[k / 3][k % 3];
    return envelope_send_destination[(k - 15) / 3][(k - 15) % 3];
}

void Gyrex_FX_ZS2::my_setParameter_from_HOST(int index, float value)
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
            ___POST(true, 503, k, 0, 0, 0, knob_value[k], 0, 0, k, 0, 0, nullptr, nullptr, nullptr);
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
            update_OC_to_GUI(c);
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

void Gyrex_FX_ZS2::set_knob(bool echoToHost, int knob, float value)
{
    if (knob < 0 || knob >= kKnobCount) return;
    knob_previous[knob] = knob_value[knob];
    knob_value[knob] = value;

    // The send lights of the shown LFO (slots 0..2) and of the shown envelope (slots 3..5): lit
    // when the send modulates (not at the neutral 0.5) and has a destination.
    if (knob < 15 && knob / 3 == shown_lfo)
    {
        const int lit = (value != 0.5f && Send_Destination(knob) != 0) ? 1 : 0;
        ___POST(true, 507, knob % 3, 0, 0, 0, 0, 0, 0, 0, lit, 0, nullptr, nullptr, nullptr);
    }
    else if (knob >= 15 && knob < 24 && (knob - 15) / 3 == shown_envelope)
    {
        const int lit = (value != 0.5f && Send_Destination(knob) != 0) ? 1 : 0;
        ___POST(true, 507, (knob - 15) % 3 + 3, 0, 0, 0, 0, 0, 0, 0, lit, 0, nullptr, nullptr, nullptr);
    }

    if (knob == 29) // "OSC 1 Frm FX P.": the frame view is drawn with this effect amount
    {
        frame_effect_amount = value;
        redraw_oscillator(true);
    }

    if (!echoToHost) return;
    const int h = knob_to_host[knob];
    if (host_params != nullptr && h >= 0 && static_cast<size_t>(h) < host_params->size() &&
        (*host_params)[static_cast<size_t>(h)] != nullptr)
        HOST_PARAM_update_parameter_value_from_engine((*host_params)[static_cast<size_t>(h)], h);
    ___POST(true, 503, knob, 0, 0, 0, knob_value[knob], 0, 0, knob, 0, 0, nullptr, nullptr, nullptr);
}

void Gyrex_FX_ZS2::HOST_PARAM_update_parameter_value_from_engine(VARN_HOST_PARAM* param, int index)
{
    if (param == nullptr || !is_host_index(index)) return;

    const int kind = host_param_kind[index];
    float value = 0.0f;
    juce::RangedAudioParameter* target = nullptr;
    if (kind >= 8 && kind < kHostParamKindCount)
    {
        // The fine pitches and the frame effect are float parameters backed by other controls.
        switch (index)
        {
        case 39:
            value = control_value[25];
            break;
        case 42:
            value = control_value[28];
            break;
        case 51:
            value = control_value[34];
            break;
        case 56:
            value = control_value[38];
            break;
        default:
        {
            const int k = host_to_knob[index];
            if (k < 0 || k >= kKnobCount) return;
            value = knob_value[k];
        }
        }
        target = param->float_param;
    }
    else if (kind >= 0 && kind <= 7)
    {
        const int c = host_to_control[index];
        if (c >= 0 && c < kControlCount)
            value = control_value[c];
        else if (index == 98) // the choices backed by knobs: multi-effect, delay and sync types
            value = knob_value[66];
        else if (index == 94)
            value = knob_value[62];
        else if (index == 87)
            value = knob_value[56];
        else
            return;
        target = param->choice_param;
    }
    else
    {
        return;
    }
    if (target == nullptr) return;

    // A NaN would be re-applied by every block (NaN never equals the stored value), so it goes
    // out as the parameter's default instead.
    float v;
    if (std::isnan(value))
        v = target->getDefaultValue();
    else
        v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);

    // A continuous float parameter reads back v through its range (plain value and back), which
    // can differ from v in the last bits, most of all on the skewed level range. The block
    // compares with what the parameter reads back, so that is the value to remember, or every
    // push would come back once as a host change. Choices and stepped floats keep v: their
    // nearest step is meant to come back.
    float read_back = v;
    if (param->float_param != nullptr && target == param->float_param &&
        param->float_param->getNormalisableRange().interval == 0.0f)
        read_back = target->convertTo0to1(target->convertFrom0to1(v));

    host_param_last_value[index] = read_back;
    target->setValueNotifyingHost(v);
}

void Gyrex_FX_ZS2::HOST_PARAM_update_value_after_preset_load()
{
    if (host_params == nullptr || host_params->size() < static_cast<size_t>(kHostParamCount)) return;
    for (int index = 0; index < kHostParamCount; ++index)
        if (VARN_HOST_PARAM* record = (*host_params)[static_cast<size_t>(index)])
            HOST_PARAM_update_parameter_value_from_engine(record, index);

    Update_All_Black_Zone();
    lfo_screen_repaint();
    refresh_all_destination();
    redraw_oscillator(false);
    generate_all_message_for_blinking(true);
}

void Gyrex_FX_ZS2::____RV_Function_Clean_Up_Sends()
{
    for (int k = 0; k < 24; ++k)
    {
        int32_t& destination = Send_Destination(k);
        int h = knob_to_host[k];
        if (h < 0) h = 0;
        if (destination != 0)
        {
            // A send at 0.5 that a MIDI controller drives keeps its destination.
            if (knob_value[k] == 0.5f && param_controller[h] == -1) destination = 0;
        }
        else if (!(knob_value[k] == 0.5f)) // NaN included
        {
            knob_value[k] = 0.5f;
        }
    }
}
