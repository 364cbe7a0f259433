/*
 * Runs the three envelopes of a voice one chunk at a time and applies them to their send
 * destinations. IP_Envelope_Step moves each envelope through its stages and fills two buffers, the
 * linear level and a curved version of it; stage, level and sample counters stay in the
 * Envelope_Unit, so a stage can span many chunks. IP_Generate_ADSR_to_table then adds or
 * multiplies those buffers into each destination's record. Envelope_Rate_Update turns the knob
 * records into the per-sample rates that the stages use. When the envelope driving the amplitude
 * ends, the voice is marked inactive.
 */
#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/options/option_settings.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "formats/options_table.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this rate (level per sample) the decay and release draw their curve as a straight line
// between its values at the first and the last sample of the chunk.
constexpr float kSlowRate = 0.0005f;
constexpr float kKeyScale = 0.007874016f; // 1 / 127
// Code of "AMP." in destination_info; the two must stay in step, because the end of a voice
// depends on it.
constexpr int kAmpDestination = 73;

// Reads a table of 100 intervals with linear interpolation: x = 0.125 gives y = 12.5, halfway
// between entries 12 and 13. At x = 1 it still reads entry 101, with weight 0, so a table needs at
// least 102 entries.
float curve_at(const float* table, float x)
{
    const float y = std::clamp(x, 0.0f, 1.0f) * 100.0f;
    const int j = static_cast<int>(y);
    const float t = y - static_cast<float>(j);
    return (1.0f - t) * table[j] + t * table[j + 1];
}

// A slow decay or release draws its curve over the `count` samples it wrote as a straight line
// from c0 (first sample) to c1 (last sample).
void fill_line(float* cur, long count, float c0, float c1)
{
    // Dividing by count - 1 puts the last sample exactly on c1: from 1.0 to 0.8 over five samples
    // the step is -0.05. A single sample would divide by zero, so it gets slope 0.
    const float slope = count > 1 ? (c1 - c0) / static_cast<float>(count - 1) : 0.0f;
    for (long j = 0; j < count; ++j)
        cur[j] = c0 + slope * static_cast<float>(j);
}
} // namespace

float Modulation::Sustain_Curve(float x) const
{
    return curve_at(tables.sustain_curve, x);
}

// Serves the release as well as the decay and sustain, so the curved output follows the same shape
// through all of them.
float Modulation::Decay_Curve(float x) const
{
    return curve_at(tables.decay_curve, x);
}

// Length in seconds of a stage whose knob is at 1. Types 2 and 3 follow the tempo: 240 / tempo is
// four beats, so at 120 BPM with a ratio of 1.0 the unit is 2 seconds.
double Modulation::Envelope_Time_Unit(int e) const
{
    // The control's 0..1 range is cut into five types: 0.5 gives 2.5 and so type 2. A control at
    // 1.0 would give 5, which the clamp brings back to 4.
    const int type = std::clamp(static_cast<int>(host_mirror.control_value[44 + e] * 5.0f), 0, 4);
    if (type == 2 || type == 3) return 240.0 / block_state.host_tempo * block_state.time_signature_ratio;
    return 16.0;
}

// Level change per sample for a full 0..1 sweep. The fourth power gives fine control over short
// times: with a 16-second unit, x = 0.5 lasts 16 / 16 = 1 second, a rate of 1/44,100 at 44,100 Hz.
double Modulation::Envelope_Rate(double x, double unit, double minimum) const
{
    const double length = std::max(x * x * x * x * block_state.sample_rate * unit, minimum);
    // Written as a negated test so that NaN is caught too. The result 1.0 crosses the full range
    // in one sample.
    if (!(length > 0.0)) return 1.0;
    return 1.0 / length;
}

// Peak level of the envelope. The knob k sets how far velocity (types 0 and 2) or key (types 1 and
// 3) counts: k = 0.5 with velocity 0.4 gives 0.5 + 0.2 = 0.7, and k = 0 gives 1.0. Type 4 keeps
// the full level, since there k shortens the decay in Envelope_Rate_Update.
float Modulation::Envelope_Level_Scale(int voice, int e) const
{
    const Voice& v = voice_engine.voices[voice];
    const int type = std::clamp(static_cast<int>(host_mirror.control_value[44 + e] * 5.0f), 0, 4);
    const float k = host_mirror.knob_value[43 + 6 * e];
    if (type == 0 || type == 2) return (1.0f - k) + v.velocity * k;
    if (type == 1 || type == 3) return (1.0f - k) + static_cast<float>(v.note) * k * kKeyScale;
    return 1.0f;
}

// The lowest-numbered envelope wins when several are sent to the amplitude. With no such send the
// answer is envelope 0.
int Modulation::Amplitude_Envelope() const
{
    for (int e = 0; e < 3; ++e)
        for (int s = 0; s < 3; ++s)
            if (tables.envelope_send_destination[e][s] == kAmpDestination) return e;
    return 0;
}

// Parameters 0 to 4 are attack, hold, decay, sustain and release. They index the records in the
// order of the destination codes, which start at 46, 55 and 64 for the three envelopes.
void Modulation::Envelope_Rate_Update(int e, int parameter)
{
    if (e < 0 || e > 2 || parameter < 0 || parameter > 4) return;
    const Internal_Parameter& record = destination_record[46 + 9 * e + parameter];
    // Just the first sample of the modulation is read, so the resulting rate stays constant until
    // the next update.
    const double x = static_cast<double>(record.value) + record.mod[0];
    const double unit = Envelope_Time_Unit(e);
    const double minimum =
        settings.options[kOptAhdsrAMinimumTime + e].bounded_int_value() * block_state.sample_rate_ratio;
    const int type = std::clamp(static_cast<int>(host_mirror.control_value[44 + e] * 5.0f), 0, 4);
    const float k = host_mirror.knob_value[43 + 6 * e];
    for (Voice& v : voice_engine.voices)
    {
        if (!v.active) continue;
        Envelope_Unit& env = v.envelopes[e];
        switch (parameter)
        {
        case 0:
            env.attack.value = static_cast<float>(Envelope_Rate(x, unit, minimum));
            break;
        case 1:
            // A length in samples, not a rate. The minimum time is not applied here, so a hold may
            // be zero samples long.
            env.hold_length = static_cast<int64_t>(x * x * x * x * block_state.sample_rate * unit);
            break;
        case 2:
        {
            // In type 4 velocity scales the knob position before the fourth power, so its effect
            // is strong: with k = 1 and velocity 0.5 the decay lasts 1/16 of its full time, unless
            // the minimum takes over.
            const double d = type == 4 ? x * ((1.0f - k) + v.velocity * k) : x;
            env.decay.value = static_cast<float>(Envelope_Rate(d, unit, minimum));
            break;
        }
        case 3:
            env.sustain.value = static_cast<float>(x);
            break;
        case 4:
            env.release.value = static_cast<float>(Envelope_Rate(x, unit, minimum));
            break;
        default:
            break;
        }
    }
}

// Stages: 0 waits for the note's start, 2 attack, 3 hold, 4 decay, 5 sustain, 6 and 7 release, 1
// ended. start_offset and release_start count samples from the current position, so a stage that
// passes samples has to count them down before handing on.
void Modulation::IP_Envelope_Step(int voice, int e, long count)
{
    if (voice < 0 || voice >= kVoiceCount || e < 0 || e > 2) return;
    // Keeps the writes inside the chunk buffers. A count of zero or less is handled as one sample.
    const long n = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    Voice& v = voice_engine.voices[voice];
    Envelope_Unit& env = v.envelopes[e];
    float* out = env.output.mod;
    float* cur = env.curve.mod;
    env.output.modulated = true;
    env.output.read_index = 0;
    env.output.stride = 1;
    env.curve.stride = 1;

    int destination[3];
    bool any_destination = false;
    bool all_neutral = true;
    for (int s = 0; s < 3; ++s)
    {
        destination[s] = Sanitize_Destination(tables.envelope_send_destination[e][s]);
        any_destination = any_destination || destination[s] != 0;
        // A send knob at exactly 0.5 has amount 0, so with all three there the envelope could not
        // be heard.
        all_neutral = all_neutral && host_mirror.knob_value[15 + 3 * e + s] == 0.5f;
    }

    // This branch also skips the end test below, so an envelope that is not running does not make
    // the voice inactive.
    if (!any_destination || all_neutral)
    {
        // Not running: level 0 and silent outputs, the stage is kept.
        env.output.modulated = false;
        env.output.read_index = 0;
        env.output.value = 0.0f;
        env.output.step = 0.0f;
        std::fill(out, out + n, 0.0f);
        std::fill(cur, cur + n, 0.0f);
    }
    else
    {
        const float w = Envelope_Level_Scale(voice, e);
        const float s_knob = env.sustain.value;
        // Zero bypasses the table so that the sustain is exactly 0, which the sustain stage tests
        // for.
        const float sustain = s_knob > 0.0f ? Sustain_Curve(s_knob) : 0.0f;
        const float attack = env.attack.value;
        const float decay = env.decay.value;
        const float release = env.release.value;
        bool sequencer_active = false;
        // True when one of these controls selects step 17 or higher, which takes a value of at
        // least 17/18, about 0.944.
        for (int k = 0; k < Engine_Tables::kLfoCount; ++k)
            sequencer_active = sequencer_active || static_cast<int>(host_mirror.control_value[10 + k] * 18.0f) > 16;

        // The stored level is not yet scaled by w, so a change of the scale between chunks does
        // not disturb the stage's progress.
        float level = env.output.value;
        long i = 0;
        // Each pass handles one stage and hands the rest of the chunk to the next one.
        for (int guard = 0; i < n && guard < 16; ++guard)
        {
            const long left = n - i;
            switch (env.stage)
            {
            case 0: // waiting for the note's first sample
            {
                if (env.gate && env.start_offset >= left)
                {
                    env.start_offset -= left;
                    std::fill(out + i, out + n, 0.0f);
                    std::fill(cur + i, cur + n, 0.0f);
                    i = n;
                    break;
                }
                // With a start offset of 40 in a 128-sample chunk, 40 samples are silent and the
                // attack gets the other 88.
                const long wait = std::clamp(static_cast<long>(env.start_offset), 0L, left);
                std::fill(out + i, out + i + wait, 0.0f);
                std::fill(cur + i, cur + i + wait, 0.0f);
                i += wait;
                env.start_offset = 0;
                env.stage = 2;
                break;
            }
            case 2: // attack
            {
                const bool release_here = !env.gate && env.release_start < left;
                const long limit = release_here ? std::max(0L, static_cast<long>(env.release_start)) : left;
                long done = 0;
                while (done < limit)
                {
                    // The linear output rises in a straight line while the curved one rises with
                    // the square: at level 0.5 they are 0.5 w and 0.25 w.
                    out[i + done] = level * w;
                    cur[i + done] = level * w * level;
                    level += attack;
                    ++done;
                    // The last step may overshoot, so the level is set back to exactly 1 before
                    // the hold takes the rest of the chunk.
                    if (level >= 1.0f)
                    {
                        level = 1.0f;
                        env.stage = 3;
                        break;
                    }
                }
                i += done;
                if (!env.gate) env.release_start -= done;
                // If the attack reached its top before the release, the stage is already 3 and the
                // hold deals with the release.
                if (env.stage == 2 && release_here)
                {
                    // The release starts from the attack's level on a log scale, the linear output
                    // keeps its level through the scale factor.
                    const float was = level;
                    // At level 0.5 this gives 0.8 and the scale factor becomes 0.625, so the
                    // linear output goes on at 0.8 * 0.625 = 0.5 without a jump. Levels below
                    // about 0.031, including 0 with its infinite logarithm, come out as 0.
                    level = std::max(0.0f, std::log(was * was) * 0.1442595f + 1.0f);
                    if (level > 0.0f) env.level_scale = was / level;
                    env.stage = 7;
                }
                break;
            }
            case 3: // hold
            {
                // A knob movement can shorten the hold while it runs. Without this limit the
                // remaining count would turn negative.
                if (env.hold_counter > env.hold_length) env.hold_counter = env.hold_length;
                int64_t remaining = env.hold_length - env.hold_counter;
                if (sequencer_active && !env.gate && remaining >= left)
                {
                    // A sequencer's notes must not hold past their step: the hold ends here.
                    std::fill(out + i, out + n, w);
                    std::fill(cur + i, cur + n, w);
                    env.hold_counter += left;
                    // With the length at 0, the next pass also limits the counter to 0 and leaves
                    // the hold without writing a sample.
                    env.hold_length = 0;
                    i = n;
                    break;
                }
                const long hold = static_cast<long>(std::min<int64_t>(remaining, left));
                std::fill(out + i, out + i + hold, w);
                std::fill(cur + i, cur + i + hold, w);
                env.hold_counter += hold;
                i += hold;
                // The release is looked at only once the hold has run out, so a key let go during
                // the hold does not cut it short by itself.
                if (env.hold_counter >= env.hold_length)
                {
                    if (!env.gate && env.release_start < left)
                    {
                        env.release_start -= hold;
                        env.stage = 6;
                    }
                    else
                        env.stage = 4;
                }
                break;
            }
            case 4: // decay
            {
                const long first = i;
                const float first_level = level;
                float last_level = level;
                // At these rates the level falls by less than 0.064 over 128 samples, so two table
                // reads replace one per sample.
                const bool straight = decay < kSlowRate;
                while (i < n)
                {
                    // Tested before the sample is written, so the output does not dip below the
                    // sustain level.
                    if (level < sustain)
                    {
                        level = sustain;
                        env.stage = 5;
                        break;
                    }
                    if (!env.gate && env.release_start < 1)
                    {
                        env.stage = 6;
                        break;
                    }
                    out[i] = level * w;
                    if (!straight) cur[i] = Decay_Curve(level) * w;
                    // Taken before the subtraction, because the line must end at the level of the
                    // last sample written, not at the one that follows it.
                    last_level = level;
                    level -= decay;
                    if (!env.gate) --env.release_start;
                    ++i;
                }
                // The final subtraction may have gone below the sustain after the loop's own test;
                // this keeps the stored level from carrying that into the next chunk.
                if (level < sustain && env.stage == 4)
                {
                    level = sustain;
                    env.stage = 5;
                }
                if (straight && i > first)
                    fill_line(cur + first, i - first, Decay_Curve(first_level) * w, Decay_Curve(last_level) * w);
                break;
            }
            case 5: // sustain
            {
                // Nothing is left to hold, so the envelope ends even while the key is down. For
                // the amplitude envelope this also ends the voice.
                if (sustain == 0.0f)
                {
                    env.stage = 1;
                    break;
                }
                const float o = sustain * w;
                const float c = Decay_Curve(sustain) * w;
                if (env.gate)
                {
                    std::fill(out + i, out + n, o);
                    std::fill(cur + i, cur + n, c);
                    i = n;
                    break;
                }
                // With a release 30 samples ahead and 128 left, 30 samples stay at the sustain
                // level and the release stage fills the other 98. A release beyond the chunk is
                // only counted down.
                const long before = std::clamp(static_cast<long>(env.release_start), 0L, left);
                std::fill(out + i, out + i + before, o);
                std::fill(cur + i, cur + i + before, c);
                i += before;
                if (env.release_start < left)
                {
                    env.release_start = 0;
                    env.stage = 6;
                }
                else
                    env.release_start -= before;
                break;
            }
            case 6: // release
            case 7: // release after an interrupted attack
            {
                // The factor from an interrupted attack corrects the linear output alone; the
                // curved one is read directly from the logarithmic level.
                const float q = env.stage == 7 ? env.level_scale : 1.0f;
                const long first = i;
                const float first_level = level;
                float last_level = level;
                const bool straight = release < kSlowRate;
                while (i < n && level >= 0.0f)
                {
                    out[i] = level * w * q;
                    if (!straight) cur[i] = Decay_Curve(level) * w;
                    last_level = level;
                    level -= release;
                    ++i;
                }
                if (straight && i > first)
                    fill_line(cur + first, i - first, Decay_Curve(first_level) * w, Decay_Curve(last_level) * w);
                // A rate of zero or NaN would never bring the level below 0, so the envelope is
                // ended after this chunk instead of keeping the voice for good.
                if (level < 0.0f || !(release > 0.0f))
                {
                    level = 0.0f;
                    env.stage = 1;
                }
                break;
            }
            default: // 1, ended
                env.stage = 1;
                std::fill(out + i, out + n, 0.0f);
                std::fill(cur + i, cur + n, 0.0f);
                i = n;
                break;
            }
        }
        // A stage that wrote nothing more (it cannot happen with the rules above) leaves silence.
        if (i < n)
        {
            std::fill(out + i, out + n, 0.0f);
            std::fill(cur + i, cur + n, 0.0f);
        }
        env.output.value = level;
        // The sends below still run for this chunk, so the last samples of the envelope reach
        // their destinations after the voice is marked inactive.
        if (env.stage == 1 && e == Amplitude_Envelope()) v.active = false;
    }

    const bool traces = Trace_Enabled(voice, false);
    for (int s = 0; s < 3; ++s)
    {
        const int code = destination[s];
        if (code == 0) continue;
        Internal_Parameter* target = Destination_Target(voice, code);
        if (target == nullptr) continue;
        // Must come before the send is applied, which adds to or multiplies the table that this
        // sets to neutral.
        Destination_Activate(*target, code, n);
        const float display = IP_Generate_ADSR_to_table(voice, e, code, &v.envelope_send[3 * e + s], target, n);

        if (code == 26 || code == 27)
        {
            voice_engine.frame_publish_flag = false;
            if (code == 26 && voice == voice_engine.shown_voice) command_core.frame_position_modulation = display;
        }
        if (code == 29 && voice == voice_engine.shown_voice)
        {
            view_effect_parameter = display;
            command_core.shown_frame = -1;
            command_core.redraw_oscillator(false);
        }
        // Codes 31 to 34 are the draw destinations. Their records are engine-level, so only the
        // shown voice gets this far.
        if (code >= 31 && code <= 34) voice_engine.mod_pen_active = true;
        // The advance corresponds to 1024 trace entries per second.
        if (traces)
            Trace_Write(Modulation::destination_info[code].trace_slot, display,
                        static_cast<float>(static_cast<double>(n) / block_state.sample_rate * 1024.0));
    }
}

// Combines one send with the destination's modulation table, so several sends to one destination
// accumulate. The return value is for display and is not a sample of the audio path.
float Modulation::IP_Generate_ADSR_to_table(int voice, int envelope, int destination, Internal_Parameter* send,
                                            Internal_Parameter* target, long count)
{
    if (voice < 0 || voice >= kVoiceCount || envelope < 0 || envelope > 2 || send == nullptr || target == nullptr)
        return 0.0f;
    destination = Sanitize_Destination(destination);
    const long n = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    Voice& v = voice_engine.voices[voice];
    const float* out = v.envelopes[envelope].output.mod;
    const float* cur = v.envelopes[envelope].curve.mod;
    float* mod = target->mod;

    // The send amount, -1..1 around the neutral 0.5, ramping with the send knob.
    const float step = 2.0f * send->step;
    // A send value of 0.75 gives an amount of 0.5, and 0 gives -1, which inverts the envelope.
    auto amount = [&](long i) { return (send->value - 0.5f) * 2.0f + static_cast<float>(i) * step; };

    // Levels use the curved buffer. The floor keeps base plus modulation from going negative: with
    // a base of 0.3, a modulation of -0.5 is held at -0.3.
    if (Is_Level_Destination(destination))
    {
        const float floor_value = -target->value;
        for (long i = 0; i < n; ++i)
            mod[i] = std::max(floor_value, mod[i] + amount(i) * cur[i]);
        return mod[0] + target->value;
    }

    if (Is_Pitch_Destination(destination))
    {
        // A full send reaches 72 semitones, or six octaves, either way. The ratio is looked up at
        // the chunk's two ends and drawn as a line between them. Ratios multiply, so the semitones
        // of several sends add up: 12 and 12 give 2 * 2 = 4.
        const float g = (send->value - 0.5f) * 2.0f;
        const float r0 = voice_engine.Semitone_Ratio(static_cast<double>(g) * out[0] * 72.0);
        const float r1 = voice_engine.Semitone_Ratio(static_cast<double>(g) * out[n - 1] * 72.0);
        const float slope = (r1 - r0) / static_cast<float>(n);
        for (long i = 0; i < n; ++i)
            mod[i] *= r0 + static_cast<float>(i) * slope;
        return g * out[n - 1] + target->value;
    }

    if (destination == 29)
    {
        command_core.shown_frame = -1;
        command_core.redraw_oscillator(false);
    }

    // A full send on the frame position stops short of the last frame's wrap to frame 0.
    const float base_correction = (destination == 26 && send->value == 1.0f) ? 0.96f - 1.0f : 0.0f;
    // With the send at exactly 1.0 the correction is -0.04, so the envelope is scaled by 0.96.
    for (long i = 0; i < n; ++i)
        mod[i] += (amount(i) + base_correction) * out[i];

    // At a note start the modulation found at the note's first sample is added to the record's
    // base value itself. The clamp keeps the index inside this chunk.
    if (destination == 27 && v.restart_pending)
    {
        const long at = std::clamp(static_cast<long>(v.start_offset), 0L, n - 1);
        target->value += mod[at];
        return mod[at];
    }
    if (destination == 1)
    {
        // Reads the last sample but one; a one-sample chunk has none, so index 0 is used.
        lfo_speeder_modulation = mod[n >= 2 ? n - 2 : 0];
        lfo_speeder_written = true;
    }
    return mod[0] + target->value;
}
