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
        if (!(v == host_mirror.host_param_last_value[i]))
        {
            host_mirror.my_setParameter_from_HOST(i, v);
            host_mirror.host_param_last_value[i] = v;
        }
    }
    block_transport = input.transport;
    block_samples = input.samples;
    block_editor_open = input.editor_open;
}

void Gyrex_FX_ZS2::begin_events()
{
    if (block_editor_open) block_state.Block_Editor_Lights(block_samples);
    block_state.Block_Clear_Requests();
    notes.scheduled_change_count = 0;
    block_state.Block_Update_Sequencer_Flag();
}

void Gyrex_FX_ZS2::midi_event(const uint8_t* data, int size, int sample_position)
{
    notes.MIDI_Process_Event(data, size, sample_position);
}

void Gyrex_FX_ZS2::render(float* const* out, int samples, bool mono)
{
    notes.MIDI_After_Events();
    const long n = samples;
    const Host_Transport& t = block_transport;
    block_state.Block_Transport(t.play_head, t.tempo, t.numerator, t.denominator, t.seconds, n);
    block_state.Block_Knob_Recorder(n);

    if (notes.learn_state == 5 && !(command_core.modifier_ctrl && command_core.modifier_shift)) notes.learn_state = 1;

    block_state.Block_Selectors();

    // Render in chunks of 128 and a remainder. A mono block renders its right channel into the
    // scratch, so a block longer than the scratch is rendered and folded in parts; the parts are
    // multiples of 128, so the chunks fall where they would in one piece.
    float* left = out[0];
    long done = 0;
    do
    {
        const long part = mono ? std::min<long>(n - done, kMonoScratchSize) : n;
        float* chunkOut[2] = {left + done, mono ? voice_engine.mono_scratch : out[1]};
        if (mono) std::memcpy(voice_engine.mono_scratch, left + done, sizeof(float) * static_cast<size_t>(part));
        const long fullChunks = part / kChunkSize;
        for (long k = 0; k < fullChunks; ++k)
            voice_engine.process_Less_Than_32(chunkOut, kChunkSize * k, kChunkSize);
        if (part % kChunkSize != 0)
            voice_engine.process_Less_Than_32(chunkOut, kChunkSize * fullChunks, part % kChunkSize);
        if (mono)
            for (long i = 0; i < part; ++i)
                chunkOut[0][i] = (chunkOut[0][i] + voice_engine.mono_scratch[i]) * 0.5f;
        done += part;
    } while (done < n);
}

void Gyrex_FX_ZS2::end_block()
{
    block_state.Block_Note_Bookkeeping();
}
