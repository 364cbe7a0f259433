#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VARN_HOST_PARAM.h"

// How a control edits its host parameter: the first non-null framework parameter of the shell's
// record (choice, float, other). A record that is null or not the shell's has no parameter, and
// every call below then does nothing, so the control's posts still go out.
namespace control_params
{
juce::AudioProcessorParameter* parameter_of(VARN_HOST_PARAM* record);

// Opens the host's change gesture and marks the record as in a gesture.
void begin_gesture(VARN_HOST_PARAM* record);
// Sets the normalised value and tells the host's listeners.
void set_value(VARN_HOST_PARAM* record, float value);
// Closes the gesture when the record is in one.
void end_gesture(VARN_HOST_PARAM* record);
// A whole edit: begin, set, end.
void set_in_gesture(VARN_HOST_PARAM* record, float value);
} // namespace control_params
