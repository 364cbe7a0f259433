#include "engine/Gyrex_FX_ZS2.h"

#include <algorithm>
#include <cstring>

// A host change reaches the engine once, in the first block after it; values the engine pushed to
// the host were stored as exchanged already, so they do not come back.
void Gyrex_FX_ZS2::begin_block(const Host_Block_Input& input)
{
    for (int i = 0; i < kHostParamCount; ++i)
    {
        if (!input.host_value_usable[i]) continue;
        const float v = input.host_value[i];
        if (!(v == host_param_last_value[i]))
        {
            my_setParameter_from_HOST(i, v);
            host_param_last_value[i] = v;
        }
    }
    block_transport = input.transport;
    block_samples = input.samples;
    block_editor_open = input.editor_open;
}

void Gyrex_FX_ZS2::begin_events()
{
    if (block_editor_open) Block_Editor_Lights(block_samples);
    Block_Clear_Requests();
    scheduled_change_count = 0;
    Block_Update_Sequencer_Flag();
}

void Gyrex_FX_ZS2::midi_event(const uint8_t* data, int size, int sample_position)
{
    MIDI_Process_Event(data, size, sample_position);
}

void Gyrex_FX_ZS2::render(float* const* out, int samples, bool mono)
{
    MIDI_After_Events();
    const long n = samples;
    const Host_Transport& t = block_transport;
    Block_Transport(t.play_head, t.tempo, t.numerator, t.denominator, t.seconds, n);
    Block_Knob_Recorder(n);

    if (learn_state == 5 && !(modifier_ctrl && modifier_shift)) learn_state = 1;

    Block_Selectors();

    // Render in chunks of 128 and a remainder. A mono block renders its right channel into the
    // scratch, so a block longer than the scratch is rendered and folded in parts; the parts are
    // multiples of 128, so the chunks fall where they would in one piece.
    float* left = out[0];
    long done = 0;
    do
    {
        const long part = mono ? std::min<long>(n - done, kMonoScratchSize) : n;
        float* chunkOut[2] = {left + done, mono ? mono_scratch : out[1]};
        if (mono) std::memcpy(mono_scratch, left + done, sizeof(float) * static_cast<size_t>(part));
        const long fullChunks = part / kChunkSize;
        for (long k = 0; k < fullChunks; ++k)
            process_Less_Than_32(chunkOut, kChunkSize * k, kChunkSize);
        if (part % kChunkSize != 0) process_Less_Than_32(chunkOut, kChunkSize * fullChunks, part % kChunkSize);
        if (mono)
            for (long i = 0; i < part; ++i)
                chunkOut[0][i] = (chunkOut[0][i] + mono_scratch[i]) * 0.5f;
        done += part;
    } while (done < n);
}

void Gyrex_FX_ZS2::end_block()
{
    Block_Note_Bookkeeping();
}
