/*
 * Runs one audio block: the command pump first, then a snapshot of host parameters and transport
 * into a Host_Block_Input, then begin_block, the MIDI events, render and end_block. The engine
 * gets host values only through that snapshot, with a usable flag beside each so that a NaN can be
 * left out. The order matters, since editor commands drained by the pump must reach the engine
 * before the block's values do, and the events must be queued before the sound is rendered.
 */
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/host_param_table.h"
#include "plugin/host_parameters.h"

namespace
{
// Normalised value of a host parameter as the engine stores it: a choice as index / (count - 1),
// a float through its own range.
float normalised_host_value(const Framework_Host_Param& record, bool& usable)
{
    usable = true;
    juce::AudioProcessorParameter* choiceLike = record.choice_param != nullptr
                                                    ? static_cast<juce::AudioProcessorParameter*>(record.choice_param)
                                                    : (record.float_param == nullptr ? record.other_param : nullptr);
    // A host may store NaN (the framework's range clamp lets it through): such a value is not
    // usable, so the engine keeps the last value it was given.
    if (choiceLike != nullptr)
    {
        if (!std::isfinite(choiceLike->getValue()))
        {
            usable = false;
            return 0.0f;
        }
        // A count of zero or less returns 0 with `usable` still true. Otherwise the value is
        // turned into an item index: for a non-choice parameter at 0.5 with 4 items, 0.5 * 3 = 1.5
        // rounds to index 2, stored as 2/3.
        const int c = record.choice_count;
        if (c <= 0) return 0.0f;
        const float x = record.choice_param != nullptr ? static_cast<float>(record.choice_param->getIndex())
                                                       : choiceLike->getValue() * static_cast<float>(c - 1);
        const int j = static_cast<int>(std::nearbyint(x)); // halves to even in the default rounding mode
        return host_choice_value(j, c);
    }
    if (record.float_param != nullptr)
    {
        const float v = record.float_param->getNormalisableRange().convertTo0to1(record.float_param->get());
        usable = std::isfinite(v);
        return v;
    }
    // A record without a framework parameter has no value to give.
    usable = false;
    return 0.0f;
}
} // namespace

void ZendraSynthAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();

    COMMAND_RING_Main_POST_Routine_ENGINE(true, false);
    Gyrex_FX_ZS2& e = *engine;

    Host_Block_Input input;
    if (host_params != nullptr)
    {
        const int count = std::min(static_cast<int>(host_params->size()), kHostParamCount);
        for (int i = 0; i < count; ++i)
        {
            const VARN_HOST_PARAM* record = (*host_params)[static_cast<size_t>(i)];
            if (record == nullptr) continue;
            bool usable = false;
            input.host_value[i] = normalised_host_value(framework_record(*record), usable);
            input.host_value_usable[i] = usable;
        }
    }

    // Without a play head or a position the transport keeps its initial values; a position lacking
    // single fields falls back to 120 BPM, 4/4 and 0 seconds.
    juce::AudioPlayHead* head = getPlayHead();
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (head != nullptr) position = head->getPosition();
    input.transport.play_head = head != nullptr;
    if (position.hasValue())
    {
        input.transport.tempo = position->getBpm().orFallback(120.0);
        const auto signature = position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
        input.transport.numerator = signature.numerator;
        input.transport.denominator = signature.denominator;
        input.transport.seconds = position->getTimeInSeconds().orFallback(0.0);
    }

    const int n = buffer.getNumSamples();
    input.samples = n;
    input.editor_open = editor_is_open();
    e.begin_block(input);

    juce::ScopedNoDenormals noDenormals;

    // Output channels with no matching input may hold leftover data, so they are silenced first;
    // the buffer's own channel count limits the loop.
    if (inputs < outputs && !buffer.hasBeenCleared())
        for (int ch = inputs; ch < std::min(outputs, buffer.getNumChannels()); ++ch)
            buffer.clear(ch, 0, n);

    const bool mono = outputs < 2 || buffer.getNumChannels() < 2;
    if (buffer.getNumChannels() == 0) return;

    e.begin_events();
    for (const juce::MidiMessageMetadata event : midi)
        e.midi_event(event.data, event.numBytes, event.samplePosition);
    // The same buffer carries MIDI back to the host, and this processor produces none.
    midi.clear();

    // Channel 1 may not exist in a mono buffer, so its pointer is requested only for stereo.
    float* out[2] = {buffer.getWritePointer(0), mono ? nullptr : buffer.getWritePointer(1)};
    e.render(out, n, mono);
    e.end_block();
}
