#include "engine/VARN_HOST_PARAM.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessorParameter* VARN_HOST_PARAM::parameter() const
{
    if (choice_param != nullptr)
        return choice_param;
    if (float_param != nullptr)
        return float_param;
    return other_param;
}
