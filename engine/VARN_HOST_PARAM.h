#pragma once

#include <cstdint>

namespace juce
{
class AudioParameterChoice;
class AudioParameterFloat;
class AudioProcessorParameter;
} // namespace juce

// One host parameter record. Readers take the framework parameter as the first non-null of
// `choice_param`, `float_param` and `other_param`. The processor owns the records; once
// registered, the framework parameters belong to the framework's processor.
struct VARN_HOST_PARAM
{
    uint8_t in_use = 1;
    uint8_t is_choice = 0;
    int32_t index = 0;
    juce::AudioParameterChoice* choice_param = nullptr;
    juce::AudioParameterFloat* float_param = nullptr;
    juce::AudioProcessorParameter* other_param = nullptr;
    bool in_gesture = false;
    int32_t choice_count = 1;

    juce::AudioProcessorParameter* parameter() const;
};

// Frees a record whose framework parameter was never registered with a processor (an engine
// used on its own); registered parameters belong to the framework's processor instead.
void delete_unregistered_host_param(VARN_HOST_PARAM* record);
