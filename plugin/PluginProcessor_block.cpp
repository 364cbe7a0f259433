#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/host_param_table.h"

namespace
{
// Normalised value of a host parameter as the engine stores it: a choice as index / (count - 1),
// a float through its own range.
float normalised_host_value(const VARN_HOST_PARAM& record, bool& usable)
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

    // Host-parameter synchronisation: a host change reaches the engine once, in the first block
    // after it; values the engine pushed were stored as exchanged already.
    if (host_params != nullptr)
    {
        const int count = std::min(static_cast<int>(host_params->size()), kHostParamCount);
        for (int i = 0; i < count; ++i)
        {
            const VARN_HOST_PARAM* record = (*host_params)[static_cast<size_t>(i)];
            if (record == nullptr) continue;
            bool usable = false;
            const float v = normalised_host_value(*record, usable);
            if (!usable) continue;
            if (!(v == e.host_param_last_value[i]))
            {
                e.my_setParameter_from_HOST(i, v);
                e.host_param_last_value[i] = v;
            }
        }
    }

    const bool editorOpen = editor_is_open();

    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    if (inputs < outputs && !buffer.hasBeenCleared())
        for (int ch = inputs; ch < std::min(outputs, buffer.getNumChannels()); ++ch)
            buffer.clear(ch, 0, n);

    const bool mono = outputs < 2 || buffer.getNumChannels() < 2;
    if (buffer.getNumChannels() == 0) return;

    if (editorOpen) e.Block_Editor_Lights(n);
    e.Block_Clear_Requests();
    e.scheduled_change_count = 0;
    e.Block_Update_Sequencer_Flag();

    for (const juce::MidiMessageMetadata event : midi)
        e.MIDI_Process_Event(event.data, event.numBytes, event.samplePosition);
    midi.clear();
    e.MIDI_After_Events();

    juce::AudioPlayHead* playHead = getPlayHead();
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (playHead != nullptr) position = playHead->getPosition();
    double reportedTempo = 120.0;
    int numerator = 4, denominator = 4;
    double seconds = 0.0;
    if (position.hasValue())
    {
        reportedTempo = position->getBpm().orFallback(120.0);
        const auto signature = position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
        numerator = signature.numerator;
        denominator = signature.denominator;
        seconds = position->getTimeInSeconds().orFallback(0.0);
    }
    e.Block_Transport(playHead != nullptr, reportedTempo, numerator, denominator, seconds, n);
    e.Block_Knob_Recorder(n);

    if (e.learn_state == 5 && !(e.modifier_ctrl && e.modifier_shift)) e.learn_state = 1;

    e.Block_Selectors();

    // Render in chunks of 128 and a remainder. A mono block renders its right channel into the
    // scratch, so a block longer than the scratch is rendered and folded in parts; the parts are
    // multiples of 128, so the chunks fall where they would in one piece.
    float* left = buffer.getWritePointer(0);
    long done = 0;
    do
    {
        const long part = mono ? std::min<long>(n - done, kMonoScratchSize) : n;
        float* out[2] = {left + done, mono ? e.mono_scratch : buffer.getWritePointer(1)};
        if (mono) std::memcpy(e.mono_scratch, left + done, sizeof(float) * static_cast<size_t>(part));
        const long fullChunks = part / kChunkSize;
        for (long k = 0; k < fullChunks; ++k)
            e.process_Less_Than_32(out, kChunkSize * k, kChunkSize);
        if (part % kChunkSize != 0) e.process_Less_Than_32(out, kChunkSize * fullChunks, part % kChunkSize);
        if (mono)
            for (long i = 0; i < part; ++i)
                out[0][i] = (out[0][i] + e.mono_scratch[i]) * 0.5f;
        done += part;
    } while (done < n);

    e.Block_Note_Bookkeeping();
}
