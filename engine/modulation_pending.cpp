/*
 * Gives modulation the services it calls: a record is seeded for the chunk and listed for
 * stepping, LFO records are looked up, and semitones become pitch ratios.
 */
#include "engine/Gyrex_FX_ZS2.h"

#include <algorithm>
#include <cmath>

// Minimal services of the audio road that modulation calls, until the road is merged.

void Gyrex_FX_ZS2::IP_Activate_Record(Internal_Parameter& record, int group, float neutral, long count)
{
    // A record already modulated keeps its buffer and is not listed a second time.
    if (record.modulated) return;
    record.modulated = true;
    record.read_index = 0;
    record.stride = 1;
    const long n = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    for (long i = 0; i < n; ++i)
        record.mod[i] = neutral;
    if (group < 0 || group >= kRampGroupCount) return;
    Ramp_Group& g = ramp_groups[group];
    if (g.modulation_count < kRampListSize) g.modulation_list[g.modulation_count++] = &record;
}

Internal_Parameter& Gyrex_FX_ZS2::lfo_rate_record(int lfo)
{
    // LFOs 1 to 4 sit five records apart, so LFO 3 gets record 12; 0 and out-of-range numbers fall
    // back to LFO A.
    return lfo <= 0 || lfo > 4 ? lfo_a_rate_record : destination_record[2 + 5 * (lfo - 1)];
}

Internal_Parameter& Gyrex_FX_ZS2::lfo_shape_record(int lfo)
{
    return lfo <= 0 || lfo > 4 ? lfo_a_shape_record : destination_record[3 + 5 * (lfo - 1)];
}

float Gyrex_FX_ZS2::Semitone_Ratio(double semitones) const
{
    if (semitones == 0.0) return 1.0f;
    if (std::isnan(semitones)) semitones = 0.0;
    // Shifts -80..80 to table positions 0..160. Capping i at 159 keeps i + 1 in range: at 80, t is
    // 1 and entry 160 is returned.
    const double x = std::clamp(semitones, -80.0, 80.0) + 80.0;
    const int i = std::min(static_cast<int>(x), 159);
    const float t = static_cast<float>(x - i);
    return t * pitch_ratio_table[i + 1] + (1.0f - t) * pitch_ratio_table[i];
}

float Gyrex_FX_ZS2::Speeder_Value() const
{
    return std::max(0.0f, destination_record[1].value + lfo_speeder_modulation);
}

void Gyrex_FX_ZS2::processMIDI_Notes(int, int, int, long, int) {}
