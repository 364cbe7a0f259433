#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VARN_HOST_PARAM.h"

// A host-parameter record as the shell makes it: the engine's record with the framework
// parameter the host sees, the first non-null of `choice_param`, `float_param` and `other_param`.
// Every record in the processor's list is one of these.
struct Framework_Host_Param final : VARN_HOST_PARAM
{
    juce::AudioParameterChoice* choice_param = nullptr;
    juce::AudioParameterFloat* float_param = nullptr;
    juce::AudioProcessorParameter* other_param = nullptr;

    juce::AudioProcessorParameter* parameter() const;
};

// The shell's record of a processor's list (all of them are framework records).
inline Framework_Host_Param& framework_record(VARN_HOST_PARAM& record)
{
    return static_cast<Framework_Host_Param&>(record);
}
inline const Framework_Host_Param& framework_record(const VARN_HOST_PARAM& record)
{
    return static_cast<const Framework_Host_Param&>(record);
}

// Creates the record and its framework parameter for host index `index` of kind `kind`; null for
// an index outside 0..109 or a kind outside 0..17. `defaultValue` is the normalised value a host's
// reset to default gives back (a choice takes its nearest item); NaN, for a parameter that mirrors
// nothing, keeps the middle of a float's range (the second item of a choice). The caller owns the
// record; the framework parameter passes to the processor that registers it.
Framework_Host_Param* create_framework_host_param(int index, int kind, float defaultValue);

// Sets the record's framework parameter to normalised `value` and notifies the host. A stepped
// float parameter keeps a value between its steps as it is; the framework's steps apply to what
// a user drags.
void set_framework_host_param_notifying_host(Framework_Host_Param& record, float value);
