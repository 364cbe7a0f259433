#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::resampler_cycle(int oscillator, int voice, int waveform, float amount, float* cycle) const
{
    const Frame* table = oscillator == 0 ? osc2_waveform_table : osc3_waveform_table;
    if (waveform < 0 || waveform >= kResampledWaveformCount) waveform = 0;
    Transform_Table_To_Analogic_Table(table[waveform], cycle, amount, 80 + 4 * voice + waveform);
}

// One player per voice, waveform 0..3 and oscillator (OSC 2 first, then OSC 3): a 1,024-sample
// cycle with 12 mip-map levels and 12 guard samples at each end, pitch 0. At creation the cycles
// carry no analog defect; a preset load rebuilds them with the preset's amount.
void Gyrex_FX_ZS2::Create_Resampler_Players()
{
    for (int osc = 0; osc < 2; ++osc)
        for (int v = 0; v < kVoiceCount; ++v)
            for (int w = 0; w < kResampledWaveformCount; ++w)
            {
                resampler_interp[osc][v][w] = nullptr;
                resampler_mipmap[osc][v][w] = nullptr;
                resampler_player[osc][v][w] = nullptr;
            }
}

void Gyrex_FX_ZS2::Free_Resampler_Players()
{
    for (int osc = 0; osc < 2; ++osc)
        for (int v = 0; v < kVoiceCount; ++v)
            for (int w = 0; w < kResampledWaveformCount; ++w)
            {
                resampler_player[osc][v][w] = nullptr;
                resampler_mipmap[osc][v][w] = nullptr;
                resampler_interp[osc][v][w] = nullptr;
            }
}
