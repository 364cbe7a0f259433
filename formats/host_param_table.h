#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include <juce_core/juce_core.h>

#include "formats/format_sizes.h"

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

// The item a choice parameter of `count` items holds for normalised `value` (the framework's own
// rounding: nearest item), and the normalised value of item `index` as the engine stores it.
int host_choice_index(float value, int count);
float host_choice_value(int index, int count);

// The range of a float kind 8..17: plain values start..end, `interval` 0 for a continuous
// parameter, else its step; `label` the unit; `value_text` -1 for the framework's text, else the
// valueToUNIT element. Null for other kinds.
struct Host_Float_Kind
{
    float start, end, interval, skew;
    const char* label;
    int value_text;
};
const Host_Float_Kind* host_param_float_kind(int kind);
juce::NormalisableRange<float> host_param_range(const Host_Float_Kind& f);

// Items of a choice kind; 1 for a float kind.
int host_param_choice_count(int kind);
// What a parameter of `kind` starts at and goes back to on a host's reset, from the normalised
// `defaultValue` of the knob or control it mirrors (NaN for one that mirrors nothing: the second
// item of a choice, the middle of a float's range). The item of a choice, the plain value of a
// float, and the normalised value the framework parameter reports as its default.
int host_param_default_choice(int kind, float defaultValue);
float host_param_plain_default(int kind, float defaultValue);
float host_param_default_value(int kind, float defaultValue);

// The normalised value a float parameter of `kind` reads back after it was set to `value`
// (clamped to 0..1, then plain value and back through its range): what the block's
// synchronisation compares with.
float host_param_float_read_back(int kind, float value);

// Value texts of the pitch parameters: the value truncated toward zero, no decimals, no unit. The
// maximum length is ignored. Element 0 serves kinds 15 and 16, element 1 kind 17.
extern const std::function<juce::String(float, int)> valueToUNIT[2];
