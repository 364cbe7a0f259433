#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include <juce_core/juce_core.h>

#include "engine/EngineConstants.h"

struct VARN_HOST_PARAM;
namespace juce
{
class AudioParameterFloat;
}

// One host parameter as the host and the editor know it. `name` is the framework parameter's
// name (and part of its identifier, so it never changes); `display_name` and `short_name` are the
// editor's texts. `param_class` says where a host value goes: 0 a knob, 1 an other control,
// 2 nowhere. `knob` / `control` are -1 where the parameter mirrors none.
struct Host_Param_Entry
{
    const char* name;
    const char* display_name;
    const char* short_name;
    int8_t kind;
    int8_t param_class;
    int8_t knob;
    int8_t control;
};

constexpr int kHostParamKindCount = 18;
constexpr int32_t kHostParamClassKnob = 0;
constexpr int32_t kHostParamClassControl = 1;
constexpr int32_t kHostParamClassReserved = 2;

// The entry of host index 0..109, null outside.
const Host_Param_Entry* host_param_entry(int index);
// The framework name, the editor's display name and its upper-case short name of host index
// 0..109; "" outside that range.
const char* host_param_name(int index);
const char* host_param_display_name(int index);
const char* host_param_short_name(int index);
// The identifier hosts store automation by: decimal index + "_k_" + name + "__".
juce::String host_param_identifier(int index);

// Kinds 0..7 wrap a choice parameter, 8..17 a float parameter.
bool host_param_kind_is_choice(int kind);
// The choices of a choice kind in order (empty for other kinds).
juce::StringArray host_param_choices(int kind);

// Creates the record and its framework parameter for host index `index` of kind `kind`; null for
// an index outside 0..109 or a kind outside 0..17. `defaultValue` is the normalised value a host's
// reset to default gives back (a choice takes its nearest item); NaN, for a parameter that mirrors
// nothing, keeps the middle of a float's range (the second item of a choice). The caller owns the
// record; the framework parameter passes to the processor that registers it.
VARN_HOST_PARAM* create_host_param_record(int index, int kind,
                                          float defaultValue = std::numeric_limits<float>::quiet_NaN());

// The item a choice parameter of `count` items holds for normalised `value` (the framework's own
// rounding: nearest item), and the normalised value of item `index` as the engine stores it.
int host_choice_index(float value, int count);
float host_choice_value(int index, int count);

// Sets a float parameter's normalised value and notifies the host. A stepped parameter keeps a
// value between its steps as it is; the framework's steps apply to what a user drags.
void host_param_set_float_notifying_host(juce::AudioParameterFloat& param, float value);
// The normalised value that reading a float parameter through its range gives after it was set
// to `value` (what the block's synchronisation compares with).
float host_param_float_read_back(const juce::AudioParameterFloat& param, float value);

// Value texts of the pitch parameters: the value truncated toward zero, no decimals, no unit. The
// maximum length is ignored. Element 0 serves kinds 15 and 16, element 1 kind 17.
extern const std::function<juce::String(float, int)> valueToUNIT[2];
