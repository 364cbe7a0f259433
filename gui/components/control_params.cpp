/*
 * Passes control changes to the framework's parameters, bracketed as gestures. parameter_of yields
 * null for a null record or one of another type, which makes the calls do nothing.
 */
#include "gui/components/control_params.h"

#include "plugin/host_parameters.h"

namespace control_params
{
juce::AudioProcessorParameter* parameter_of(VARN_HOST_PARAM* record)
{
    auto* framework = dynamic_cast<Framework_Host_Param*>(record);
    return framework != nullptr ? framework->parameter() : nullptr;
}

void begin_gesture(VARN_HOST_PARAM* record)
{
    if (auto* p = parameter_of(record))
    {
        p->beginChangeGesture();
        // Set only once a gesture has begun, so end_gesture ignores an unmatched call.
        record->in_gesture = true;
    }
}

void set_value(VARN_HOST_PARAM* record, float value)
{
    if (auto* p = parameter_of(record))
    {
        // setValue alone does not notify listeners, so the message follows it.
        p->setValue(value);
        p->sendValueChangedMessageToListeners(value);
    }
}

void end_gesture(VARN_HOST_PARAM* record)
{
    if (record == nullptr || !record->in_gesture) return;
    if (auto* p = parameter_of(record)) p->endChangeGesture();
    record->in_gesture = false;
}

void set_in_gesture(VARN_HOST_PARAM* record, float value)
{
    begin_gesture(record);
    set_value(record, value);
    end_gesture(record);
}
} // namespace control_params
