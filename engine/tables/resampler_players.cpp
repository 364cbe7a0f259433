#include "engine/file_jobs/file_jobs.h"
#include "engine/tables/engine_tables.h"

#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"
#include "dsp/rspl/ResamplerFlt.h"

void Engine_Tables::resampler_cycle(int oscillator, int voice, int waveform, float amount, float* cycle) const
{
    const Frame* table = oscillator == 0 ? osc2_waveform_table : osc3_waveform_table;
    if (waveform < 0 || waveform >= kResampledWaveformCount) waveform = 0;
    Transform_Table_To_Analogic_Table(table[waveform], cycle, amount, 80 + 4 * voice + waveform);
}

// One player per voice, waveform 0..3 and oscillator (OSC 2 first, then OSC 3): a 1,024-sample
// cycle with 12 mip-map levels and 12 guard samples at each end, pitch 0. At creation the cycles
// carry no analog defect; a preset load rebuilds them with the preset's amount.
void Engine_Tables::Create_Resampler_Players()
{
    for (int osc = 0; osc < 2; ++osc)
        for (int v = 0; v < kVoiceCount; ++v)
            for (int w = 0; w < kResampledWaveformCount; ++w)
            {
                resampler_interp[osc][v][w] = new rspl::InterpPack();
                resampler_mipmap[osc][v][w] = new rspl::MipMapFlt();
                resampler_player[osc][v][w] = new rspl::ResamplerFlt();
                resampler_mipmap[osc][v][w]->init_sample(kFrameSize, 12, 12, 12);
                // The second set the file thread fills for a new analog defect before the swap.
                file_jobs.spare_mipmap[osc][v][w] = new rspl::MipMapFlt();
                file_jobs.spare_mipmap[osc][v][w]->init_sample(kFrameSize, 12, 12, 12);
            }
    Refill_Resampler_Players(0, 0.0f);
    Refill_Resampler_Players(1, 0.0f);
}

void Engine_Tables::Refill_Resampler_Players(int oscillator, float amount)
{
    if (oscillator < 0 || oscillator > 1) return;
    float cycle[kFrameSize];
    for (int v = 0; v < kVoiceCount; ++v)
        for (int w = 0; w < kResampledWaveformCount; ++w)
        {
            rspl::MipMapFlt* mipmap = resampler_mipmap[oscillator][v][w];
            rspl::ResamplerFlt* player = resampler_player[oscillator][v][w];
            if (mipmap == nullptr || player == nullptr) continue;
            resampler_cycle(oscillator, v, w, amount, cycle);
            // Filling reuses the levels allocated at creation: nothing is allocated here.
            mipmap->fill_sample(cycle, kFrameSize);
            player->set_interp(*resampler_interp[oscillator][v][w]);
            player->set_sample(*mipmap);
            player->set_pitch(0);
            player->clear_buffers();
        }
}

void Engine_Tables::Free_Resampler_Players()
{
    for (int osc = 0; osc < 2; ++osc)
        for (int v = 0; v < kVoiceCount; ++v)
            for (int w = 0; w < kResampledWaveformCount; ++w)
            {
                delete resampler_player[osc][v][w];
                delete resampler_mipmap[osc][v][w];
                delete resampler_interp[osc][v][w];
                delete file_jobs.spare_mipmap[osc][v][w];
                file_jobs.spare_mipmap[osc][v][w] = nullptr;
                resampler_player[osc][v][w] = nullptr;
                resampler_mipmap[osc][v][w] = nullptr;
                resampler_interp[osc][v][w] = nullptr;
            }
}
