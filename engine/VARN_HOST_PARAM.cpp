#include "engine/VARN_HOST_PARAM.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessorParameter* VARN_HOST_PARAM::parameter() const
{
    if (choice_param != nullptr) return choice_param;
    if (float_param != nullptr) return float_param;
    return other_param;
}

void delete_unregistered_host_param(VARN_HOST_PARAM* record)
{
    if (record == nullptr) return;
    delete record->choice_param;
    delete record->float_param;
    delete record->other_param;
    delete record;
}
