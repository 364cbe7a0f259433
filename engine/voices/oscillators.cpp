#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "formats/options_table.h"
#include "engine/param_reads.h"

#include "dsp/FilterInt.h"
#include "dsp/rspl/ResamplerFlt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
using namespace param_reads;

// Panel switches (other controls, 0 or 1).
constexpr int kOsc1Switch = 24;
constexpr int kOsc2Switch = 33;
constexpr int kOsc3Switch = 37;
constexpr int kSyncSwitch = 36;
constexpr int kFilterSwitch = 40;
constexpr int kFilterTypeControl = 50;
// Engine-level records: the pitch bend, draw size, filter type.
constexpr int kBendRecord = 89;
constexpr int kDrawSizeRecord = 31;
constexpr int kFilterTypeRecord = 77;
constexpr int kSyncTypeKnob = 56;
constexpr int kSyncMixKnob = 57;
constexpr int kDrawSizeKnob = 30;

// 1/65,536 octave per natural-log unit: 65,536 / ln 2.
constexpr double kPitchPerLog = 94548.4622;
constexpr float kMinMultiplier = 0.01f;
constexpr float kMaxMultiplier = 1023.0f;

// OSC 2 and OSC 3 weights of the OSC 2/3 mix: both 1 at the centre, each fading out toward the
// other side.
inline void mix_weights(float q, float& w2, float& w3)
{
    if (q == 0.5f)
    {
        w2 = w3 = 1.0f;
        return;
    }
    w2 = q >= 0.5f ? std::max(0.0f, 2.0f * (1.0f - q)) : 1.0f;
    w3 = q < 0.5f ? std::max(0.0f, 2.0f * q) : 1.0f;
}

inline float clamp_multiplier(float x)
{
    if (!(x >= kMinMultiplier)) return kMinMultiplier; // also catches a NaN
    return x < kMaxMultiplier ? x : kMaxMultiplier;
}

inline bool group_has_members(const Modulation::Ramp_Group& g)
{
    return g.ramp_count > 0 || g.modulation_count > 0;
}

// A record of a ramp list moves when stepping would change it: its value ramps or is still
// slewing, or its second ramp (a pitch ratio) steps or has not arrived.
inline bool ramp_moves(const Internal_Parameter& p)
{
    return moves(p) || (p.ramp2_active && (p.ramp2_step != 0.0f || p.ramp2_output != p.ramp2_value));
}

// Whether stepping the group once per sample would change anything in this chunk.
inline bool group_moves(const Modulation::Ramp_Group& g)
{
    for (int32_t i = 0; i < g.modulation_count; ++i)
        if (per_sample(*g.modulation_list[i])) return true;
    for (int32_t i = 0; i < g.ramp_count; ++i)
        if (ramp_moves(*g.ramp_list[i])) return true;
    return false;
}

// White noise, -1 .. 32,767/16,384 - 1.
inline float noise_sample(RandomSource& random)
{
    return static_cast<float>(random.next() & 0x7FFF) / 16384.0f - 1.0f;
}

// Which oscillators a sync model computes besides the switched-on ones (OSC 1, 2, 3).
constexpr bool kModelNeeds[9][3] = {
    {false, true, true}, {true, false, true}, {true, true, true}, // FM
    {false, true, true}, {true, false, true}, {true, true, true}, // AM
    {false, true, true}, {true, false, true}, {true, true, true}, // RM
};
} // namespace

float Voice_Engine::Osc_Semitone_Ratio(float semitones) const
{
    if (semitones == 0.0f) return 1.0f;
    // The comparison form also maps a NaN to the lower bound.
    const float s = semitones > 80.0f ? 80.0f : (semitones >= -80.0f ? semitones : -80.0f);
    const float x = s + 80.0f;
    int i = static_cast<int>(x);
    if (i > Engine_Tables::kPitchRatioCount - 2)
        i = Engine_Tables::kPitchRatioCount - 2; // +80 reads entry 160 with weight 1
    const float f = x - static_cast<float>(i);
    return f * tables.pitch_ratio_table[i + 1] + (1.0f - f) * tables.pitch_ratio_table[i];
}

long Voice_Engine::Resampler_Pitch(float multiplier) const
{
    const float x = clamp_multiplier(multiplier);
    if (x >= 100.0f) return static_cast<long>(std::floor(std::log(static_cast<double>(x)) * kPitchPerLog + 0.5));
    // The table holds a logarithm at steps of 1/40: read linearly, it is exact to a fraction of a
    // unit from 50 up, but low multipliers would fall flat (3.7 cents at 0.19). Lower multipliers are
    // therefore raised by whole octaves into 50 .. 100 (exact doublings) and the octaves taken off
    // the result again.
    double at = static_cast<double>(x) * 40.0;
    long octaves = 0;
    while (at < 2000.0)
    {
        at *= 2.0;
        ++octaves;
    }
    int i = static_cast<int>(at);
    if (i > Engine_Tables::kResamplerPitchCount - 2) i = Engine_Tables::kResamplerPitchCount - 2;
    const double f = at - i;
    const double p =
        tables.resampler_pitch_table[i] + f * (tables.resampler_pitch_table[i + 1] - tables.resampler_pitch_table[i]);
    return static_cast<long>(std::floor(p + 0.5)) - octaves * 65536;
}

void Voice_Engine::Render_Osc23(int voice, int oscillator, long count, long s0, const float* modulator)
{
    Voice& v = voices[voice];
    const int index = oscillator - 2; // 0 = OSC 2, 1 = OSC 3
    Generator_Unit& unit = index == 0 ? v.osc2() : v.osc3();
    float* out = index == 0 ? osc2_out : osc3_out;
    int64_t& key = index == 0 ? v.osc2_pitch_key : v.osc3_pitch_key;
    int w = index == 0 ? block_state.osc2_waveform_selector : block_state.osc3_waveform_selector;
    if (w < 0 || w > 4) w = 0;

    if (w == 4)
    {
        // Noise is kept in the signal buffer too, so that it can modulate and carry.
        for (long t = 0; t < s0; ++t)
            out[t] = 0.0f;
        for (long t = s0; t < count; ++t)
            out[t] = noise_sample(random_generator);
        return;
    }

    rspl::ResamplerFlt* player = tables.resampler_player[index][voice][w];
    if (player == nullptr)
    {
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(count));
        return;
    }

    const Internal_Parameter& pitch = unit.pitch;
    const float cycle = static_cast<float>(kFrameSize) * unit.base_increment * pitch.ramp2_output;
    const bool desync = settings.options[index == 0 ? kOptOsc2AnalogDesync : kOptOsc3AnalogDesync].on;

    // Hands the pitch over when the (pitch, waveform) pair changed; then, at the note's first
    // sample, sets the position so that the cycle starts exactly at sample `age` of the block.
    auto prepare = [&](float x, int64_t age, long length, bool allowDesync)
    {
        const long p = Resampler_Pitch(x);
        const int64_t k = Osc_Pitch_Key(p, w);
        if (k != key)
        {
            player->set_pitch(p);
            key = k;
        }
        if (age >= 0 && age < length)
        {
            long position;
            if (allowDesync && desync)
                position = random_generator.next() & (kFrameSize - 1);
            else
            {
                const double period = static_cast<double>(kFrameSize) / clamp_multiplier(x);
                const double start = (period - static_cast<double>(age)) / period * kFrameSize;
                position = static_cast<long>(std::trunc(start)) % kFrameSize;
                if (position < 0) position += kFrameSize;
            }
            player->set_playback_pos(position);
        }
    };

    if (modulator != nullptr)
    {
        const float amount = v.sync_mix.mod[0] + host_mirror.knob_value[kSyncMixKnob];
        const float m0 = pitch.mod[0];
        const long block = std::max<int64_t>(1, fm_sub_block);
        int64_t age = v.age;
        for (long j = 0; j < count; j += block)
        {
            const long length = std::min(block, count - j);
            const float x = clamp_multiplier((amount * modulator[j] * 0.6f + 1.0f) * cycle * m0);
            prepare(x, age, length, false);
            player->interpolate_block(out + j, length);
            age -= length;
        }
        return;
    }

    if (!per_sample(pitch))
    {
        prepare(clamp_multiplier(cycle * pitch.mod[0]), v.age, count, true);
        player->interpolate_block(out, count);
        return;
    }

    const long block = std::max<int64_t>(1, fm_sub_block);
    bool first = true;
    for (long j = 0; j < count; j += block)
    {
        const long length = std::min(block, count - j);
        const float x = clamp_multiplier(cycle * mod_at(pitch, j));
        // Outside the FM loop the phase reset is decided once, before the chunk.
        prepare(x, first ? v.age : -1, count, true);
        first = false;
        player->interpolate_block(out + j, length);
    }
}

void Voice_Engine::Process_OSCs(int voice, long count, bool shown)
{
    if (voice < 0 || voice >= kVoiceCount) return;
    count = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    Voice& v = voices[voice];
    const size_t bytes = sizeof(float) * static_cast<size_t>(count);

    // Start of the voice inside the chunk.
    int64_t d = v.start_offset;
    if (d > count)
    {
        v.start_offset = d - count;
        std::memset(voice_left, 0, bytes);
        std::memset(voice_right, 0, bytes);
        return;
    }
    const long s0 = d > 0 ? static_cast<long>(d) : 0;
    if (d >= 0)
    {
        for (; d > 0; --d)
        {
            voice_left[s0 - d] = 0.0f;
            voice_right[s0 - d] = 0.0f;
            modulation.Interpolate_Once(2);
            modulation.Interpolate_Once(3);
            modulation.Interpolate_Once(4);
            modulation.Interpolate_Once(5);
        }
        // The voice begins at sample s0 of this chunk.
        v.osc1().phase.value = settings.options[kOptOsc1Desync].on
                                   ? static_cast<float>(random_generator.next() & 0x7FFF) / 32768.0f
                                   : 0.0f;
        d = -1;
    }
    v.start_offset = d;

    // Which oscillators run and which are heard.
    const bool on[3] = {host_mirror.control_value[kOsc1Switch] == 1.0f, host_mirror.control_value[kOsc2Switch] == 1.0f,
                        host_mirror.control_value[kOsc3Switch] == 1.0f};
    // Compared before the conversion, so that a value outside 0..1 (or not a number) from a file
    // still selects a model.
    const float type = host_mirror.knob_value[kSyncTypeKnob] * 9.0f;
    const int model = type >= 8.0f ? 8 : (type >= 0.0f ? static_cast<int>(type) : 0);
    const bool sync = host_mirror.control_value[kSyncSwitch] == 1.0f &&
                      (host_mirror.knob_value[kSyncMixKnob] != 0.0f || v.sync_mix.value != 0.0f || moves(v.sync_mix));
    bool computed[3];
    float gate[3];
    for (int i = 0; i < 3; ++i)
    {
        computed[i] = on[i] || (sync && kModelNeeds[model][i]);
        gate[i] = on[i] ? 1.0f : 0.0f;
    }
    if (!sync && !on[0] && !on[1] && !on[2])
    {
        std::memset(voice_left, 0, bytes);
        std::memset(voice_right, 0, bytes);
        return;
    }

    // Pitch for the chunk: glide, bend, tuning, coarse and fine.
    const double g = static_cast<double>(count) * v.glide_step;
    if (g > 0.0)
        v.glide_offset = v.glide_offset < 0.0 ? v.glide_offset + g : 0.0;
    else if (g < 0.0)
        v.glide_offset = v.glide_offset > 0.0 ? v.glide_offset + g : 0.0;
    else
        v.glide_offset = 0.0;
    const Internal_Parameter& bend = modulation.destination_record[kBendRecord];
    const float b = bend.value + bend.mod[0];
    const float bendSemis = 2.0f * (b - 0.5f) * (bend.value > 0.5f ? notes.bend_up_range : notes.bend_down_range);
    const float common = bendSemis + v.detune + global_tuning + static_cast<float>(v.glide_offset);
    for (int i = 0; i < 3; ++i)
    {
        if (!computed[i]) continue;
        Internal_Parameter& R = v.units[i].pitch;
        const Internal_Parameter& fine = modulation.destination_record[kFineRecord[i]];
        const float F = host_mirror.control_value[kFineControl[i]];
        const float coarseEnd = std::min(1.0f, R.value + static_cast<float>(count) * R.step);
        const float f0 = fine.mod[0];
        const float f1 = fine.mod[(count - 1) * fine.stride];
        const float S0 = F + f0 - 0.5f + (R.value - 0.5f) * 72.0f + common;
        const float S1 = F + f1 - 0.5f + (coarseEnd - 0.5f) * 72.0f + common;
        const float r0 = Osc_Semitone_Ratio(S0);
        const float r1 = Osc_Semitone_Ratio(S1);
        R.ramp2_active = true;
        R.ramp2_value = r0;
        R.ramp2_step = (r1 - r0) / static_cast<float>(count);
        modulation.List_Pitch_Ramp(R, 2 + i);
    }

    // OSC 1 writes the voice buffers from s0 on.
    if (computed[0])
        Process_OSC1_Frames(voice, count, s0, gate[0], shown);
    else
        for (long t = s0; t < count; ++t)
            voice_left[t] = voice_right[t] = 0.0f;

    // OSC 2, then OSC 3 (which OSC 2 can modulate).
    if (computed[1]) Render_Osc23(voice, 2, count, s0, sync && model == 2 ? osc1_out : nullptr);
    if (computed[2])
    {
        const float* modulator = nullptr;
        if (sync && (model == 0 || model == 2)) modulator = osc2_out;
        if (sync && model == 1) modulator = osc1_out;
        Render_Osc23(voice, 3, count, s0, modulator);
    }
    v.age -= count;

    // OSC 2 and OSC 3, levelled, panned and weighted by the mix. Groups 3 and 4 are stepped on
    // the per-sample path only. It is taken whenever anything in them moves, a pitch ratio on its
    // way to this chunk's ramp included (also for an oscillator that is computed but not heard), so
    // on the constant path there is nothing to step.
    {
        Generator_Unit& u2 = v.osc2();
        Generator_Unit& u3 = v.osc3();
        const bool heard2 = computed[1] && on[1];
        const bool heard3 = computed[2] && on[2];
        const bool stepping = group_moves(modulation.ramp_groups[3]) || group_moves(modulation.ramp_groups[4]);
        const bool varying =
            stepping || moves(u2.level) || moves(u2.pan) || moves(u3.level) || moves(u3.pan) || moves(v.osc23_mix);
        if (heard2 || heard3 || stepping)
        {
            if (varying)
            {
                for (long t = s0; t < count; ++t)
                {
                    float w2, w3;
                    mix_weights(v.osc23_mix.smoothed + mod_at(v.osc23_mix, t), w2, w3);
                    // One oscillator's sample at t, levelled, weighted and panned into the voice.
                    auto add = [&](const Generator_Unit& u, float gain, float weight, const float* out)
                    {
                        float l, r;
                        pan_gains(u.pan.value + 2.0f * mod_at(u.pan, t), l, r);
                        const float L = std::max(0.0f, (u.level.smoothed + mod_at(u.level, t)) * gain);
                        const float s = L * weight * out[t];
                        voice_left[t] += l * s;
                        voice_right[t] += r * s;
                    };
                    if (heard2) add(u2, gate[1], w2, osc2_out);
                    if (heard3) add(u3, gate[2], w3, osc3_out);
                    modulation.Interpolate_Once(3);
                    modulation.Interpolate_Once(4);
                }
            }
            else
            {
                float w2, w3;
                mix_weights(v.osc23_mix.smoothed + v.osc23_mix.mod[0], w2, w3);
                float l2 = 0.0f, r2 = 0.0f, l3 = 0.0f, r3 = 0.0f;
                if (heard2)
                {
                    pan_gains(u2.pan.value + 2.0f * u2.pan.mod[0], l2, r2);
                    const float L = std::max(0.0f, (u2.level.smoothed + u2.level.mod[0]) * gate[1]) * w2;
                    l2 *= L;
                    r2 *= L;
                }
                if (heard3)
                {
                    pan_gains(u3.pan.value + 2.0f * u3.pan.mod[0], l3, r3);
                    const float L = std::max(0.0f, (u3.level.smoothed + u3.level.mod[0]) * gate[2]) * w3;
                    l3 *= L;
                    r3 *= L;
                }
                for (long t = s0; t < count; ++t)
                {
                    if (heard2)
                    {
                        voice_left[t] += l2 * osc2_out[t];
                        voice_right[t] += r2 * osc2_out[t];
                    }
                    if (heard3)
                    {
                        voice_left[t] += l3 * osc3_out[t];
                        voice_right[t] += r3 * osc3_out[t];
                    }
                }
            }
        }
    }

    // Amplitude and ring products of the sync model, unpanned.
    if (sync && model >= 3)
    {
        Internal_Parameter& amount = v.sync_mix;
        const bool varying = moves(amount);
        for (long t = s0; t < count; ++t)
        {
            const float a = varying ? std::min(1.0f, amount.value + mod_at(amount, t)) : std::min(1.0f, amount.value);
            if (a > 0.0f)
            {
                const float s1 = osc1_out[t], s2 = osc2_out[t], s3 = osc3_out[t];
                float product;
                switch (model)
                {
                case 3:
                    product = (s2 + 1.0f) * s3;
                    break;
                case 4:
                    product = (s1 + 1.0f) * s3;
                    break;
                case 5:
                    product = (s1 + 1.0f) * (s2 + 1.0f) * s3;
                    break;
                case 6:
                    product = s2 * s3;
                    break;
                case 7:
                    product = s1 * s3;
                    break;
                default:
                    product = s1 * s2 * s3;
                    break;
                }
                voice_left[t] += a * product;
                voice_right[t] += a * product;
            }
            if (varying) modulation.Interpolate_Once(5);
        }
    }

    // Voice filter.
    if (host_mirror.control_value[kFilterSwitch] == 1.0f && v.filter_left != nullptr && v.filter_right != nullptr)
    {
        Internal_Parameter& cutoff = v.cutoff;
        Internal_Parameter& resonance = v.resonance;
        const float rate = static_cast<float>(block_state.sample_rate);
        const float u =
            host_mirror.control_value[kFilterTypeControl] + modulation.destination_record[kFilterTypeRecord].mod[0];
        const float lp = u < 0.33f ? 1.0f : 0.0f;
        const float bp = u >= 0.33f && u < 0.66f ? 1.0f : 0.0f;
        const float hp = u >= 0.66f ? 1.0f : 0.0f;
        const bool snaps = settings.options[kOptFilterSnapsHarmonics].on;
        const int note = std::clamp(v.note, 0, Engine_Tables::kNoteCount - 1);
        const float f0 = 4.0f * tables.note_frequency[note];
        // The snapping works in the filter's own Hz law, which does not depend on the rate; its slew
        // of 20 Hz per evaluation (one per filter sub-block) is for 44,100 Hz and scaled with it.
        const float lawRate = svf_reference_rate;
        const float snapSlew = 20.0f * (svf_reference_rate / rate);

        // The cutoff modulation the filter sees; with snapping, the slewed nearest harmonic.
        auto cutoff_mod = [&](long t)
        {
            float m = mod_at(cutoff, t);
            if (!snaps) return m;
            const float k = cutoff.smoothed + m;
            const float fc = svf_cutoff_hz_raw(k);
            float target = fc;
            if (fc >= f0 && fc < 47.0f * f0) target = std::floor(fc / f0) * f0;
            float& snap = v.snap_frequency;
            if (std::fabs(target - snap) <= snapSlew)
                snap = target;
            else
                snap += target > snap ? snapSlew : -snapSlew;
            // Below 0.2 Hz the formula has no root; the filter then sees a cutoff of 0.
            const float below = std::max(0.0f, (snap - 0.2f) * 4.54545f / lawRate);
            return std::sqrt(below) - cutoff.smoothed;
        };
        auto inputs = [&](long t, float& c, float& q)
        {
            c = std::clamp(cutoff.smoothed + cutoff_mod(t), 0.0f, 1.0f);
            q = std::clamp(resonance.smoothed + mod_at(resonance, t), 0.0f, 0.998f);
        };

        const bool changing = per_sample(cutoff) || per_sample(resonance) || cutoff.step != 0.0f ||
                              resonance.step != 0.0f || modulation.ramp_groups[6].ramp_count > 0;
        if (changing)
        {
            const long block = std::max<int64_t>(1, filter_sub_block);
            for (long j = 0; j < count; j += block)
            {
                const long length = std::min(block, count - j);
                float c, q;
                inputs(j, c, q);
                FilterInt::Set_Pair(*v.filter_left, *v.filter_right, c, q, rate);
                FilterInt::filter_pair(*v.filter_left, *v.filter_right, voice_left + j, voice_right + j, lp, bp, hp,
                                       length);
                for (long t = 0; t < length; ++t)
                    modulation.Interpolate_Once(6);
            }
        }
        else
        {
            float c, q;
            inputs(0, c, q);
            const bool neutral = (lp != 0.0f && c == 1.0f && q == 0.0f) || (hp != 0.0f && c == 0.0f && q == 0.0f);
            if (!neutral)
            {
                FilterInt::Set_Pair(*v.filter_left, *v.filter_right, c, q, rate);
                FilterInt::filter_pair(*v.filter_left, *v.filter_right, voice_left, voice_right, lp, bp, hp, count);
            }
        }
    }

    // Amplitude: the amplifier record's table carries the amplitude envelope.
    const Internal_Parameter& amp = v.amplitude;
    if (amp.stride == 0)
    {
        const float a = amp.mod[0];
        for (long t = 0; t < count; ++t)
        {
            voice_left[t] *= a;
            voice_right[t] *= a;
        }
    }
    else
        for (long t = 0; t < count; ++t)
        {
            voice_left[t] *= amp.mod[t];
            voice_right[t] *= amp.mod[t];
        }

    // Bookkeeping: engine-level records (frame-drawing voice), draw size, send records.
    if (voice == last_allocated_voice)
    {
        if (group_has_members(modulation.ramp_groups[7]))
            for (long t = 0; t < count; ++t)
                modulation.Interpolate_Once(7);
    }
    else if (!modulation.destination_record[kDrawSizeRecord].modulated)
        command_core.pen_size = host_mirror.knob_value[kDrawSizeKnob];
    if (group_has_members(modulation.ramp_groups[8]))
        for (long t = 0; t < count; ++t)
            modulation.Interpolate_Once(8);
}

// A note start under an FM model begins its coupling from silence: the first modulator sample
// the sub-block loop reads is 0.
void Voice_Engine::Set_New_Voice_Sync_Reset(int /*voice*/, int syncType)
{
    if (syncType < 3) osc1_out[0] = 0.0f;
}
