/*
 * Mixes one LFO of one voice into the destinations of its three send slots, a chunk at a time.
 * Each slot works out its amount, rate and phase, then adds the shape to the destination's mod
 * buffer, or multiplies a pitch destination by a frequency ratio. Most shapes are read from a
 * table, while noise and chaos are generated as they are needed. The chaos generator's computed
 * flag lets a later slot read recorded outputs instead of drawing new ones, so it is cleared
 * before the slots and set after the first chaos slot. Display values, editor frames and traces
 * follow from the same results.
 */
#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "formats/options_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// These two indexes are compared with the shape after modulation; their table frames serve the
// editor, not the sound.
constexpr int kShapeChaos = 4;
constexpr int kShapeNoise = 6;
constexpr float kPhaseShiftShapes = 0.6111111f; // shape controls below this (slots 0..10) take the phase shift
constexpr double kPi = 3.14159265358979323846;

// 15 bits of a draw as 0..2.
inline float random_unit(RandomSource& random)
{
    // The largest result is 32767 / 16384, just under 2, so callers subtract 1 to get a swing
    // around zero.
    return static_cast<float>(random.next() & 32767) / 16384.0f;
}

// Linear read of a 1,024-entry shape at position x (entries), wrapping; with `hold_last` entry
// 1,023 interpolates toward itself instead of entry 0.
inline float frame_at(const float* frame, double x, bool hold_last = false)
{
    // Taking the floor before the mask makes negative positions wrap too: -0.25 reads between
    // entries 1,023 and 0 with t = 0.75. The mask needs kFrameSize to be a power of two.
    const double fl = std::floor(x);
    const int j = static_cast<int>(static_cast<int64_t>(fl) & (kFrameSize - 1));
    const float t = static_cast<float>(x - fl);
    const int next = (hold_last && j == kFrameSize - 1) ? j : ((j + 1) & (kFrameSize - 1));
    return (1.0f - t) * frame[j] + t * frame[next];
}
} // namespace

void Modulation::Reset_Chaos_Generators()
{
    for (auto& row : chaos_generator)
        for (Chaos_Generator& generator : row)
            generator = Chaos_Generator();
    // The editor's chaos trace restarts too, or its next stretch would be drawn from a stale
    // point.
    chaos_drawn_index = 0;
    chaos_drawn_value = 0.0f;
}

// Produces a random curve from joined half-cosine segments, or replays history once computed is
// set. The speed argument scales the segment length, and both indexes are clamped to the array.
float Modulation::Get_Chaos(int generator, int lfo, double speed)
{
    Chaos_Generator& c =
        chaos_generator[std::clamp(generator, 0, kVoiceCount - 1)][std::clamp(lfo, 0, Engine_Tables::kLfoCount - 1)];
    if (c.computed)
    {
        const float y = c.history[c.index & (kChunkSize - 1)];
        ++c.index;
        return y;
    }
    c.counter += 1.0f;
    if (c.counter >= c.length)
    {
        // A new half-cosine segment from the last output; its end must stay inside -1..1.
        for (int draw = 0; draw < 10; ++draw)
        {
            // The factor runs from 0.5 to just under 1.5, so segment lengths vary around speed.
            c.length = static_cast<float>((random_unit(voice_engine.random_generator) * 0.5 + 0.5) * speed);
            c.counter = 0.0f;
            float e = random_unit(voice_engine.random_generator) - 1.0f;
            // The tenth draw is flat: its end equals the last output, which is in range, so the
            // loop finishes with a valid segment.
            if (draw == 9) e = 0.0f;
            c.half_swing = e;
            // At position 0 the cosine is 1 and the curve starts exactly at last; at position 1 it
            // ends at last - 2e. From 0.5, e = 0.4 ends at -0.3 and is kept, while e = -0.4 would
            // end at 1.3 and is drawn again.
            c.centre = c.last - e;
            const float end = c.last - 2.0f * e;
            if (end >= -1.0f && end <= 1.0f) break;
        }
    }
    // A period of 0 (or not finite) would make the segment position 0 / 0.
    const double position = (c.length > 0.0f && std::isfinite(c.length)) ? c.counter / c.length : 0.0;
    float y = static_cast<float>(std::cos(position * kPi) * c.half_swing + c.centre);
    // A clamp lets NaN through, so that case is caught first and repeats the last output.
    y = std::isnan(y) ? c.last : std::clamp(y, -1.0f, 1.0f);
    c.last = y;
    c.counter += 1.0f;
    c.history[c.index & (kChunkSize - 1)] = y;
    ++c.index;
    return y;
}

// Needs the send records ready for this chunk and reads the oscillator phase without advancing it.
// Out-of-range voices and LFOs are ignored.
void Modulation::IP_LFO_Send_Step(int voice, int lfo, long count)
{
    if (voice < 0 || voice >= kVoiceCount || lfo < 0 || lfo >= Engine_Tables::kLfoCount) return;
    const int k = lfo;
    // At least 1 because n is a divisor below, and at most kChunkSize to bound the sample loops.
    const long n = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    const float shape_control = host_mirror.control_value[10 + k];
    if (static_cast<int>(shape_control * 18.0f) > 16) return; // the note sequencer plays notes instead

    // Modes 2 and 3 lift the shape from -1..1 to 0..2; modes 1 and 3 give each voice its own chaos
    // generator, while the others share generator 0.
    const int mode = std::clamp(static_cast<int>(host_mirror.control_value[5 + k] * 4.0f), 0, 3);
    const bool unipolar = mode >= 2;
    const bool per_voice = mode == 1 || mode == 3;
    const float offset_u = unipolar ? 1.0f : 0.0f;
    const int generator = per_voice ? voice : 0;
    // Modulation is capped at slot 16, so it cannot move a running LFO into the sequencer range,
    // which is tested on the bare control above.
    const int shape =
        std::clamp(static_cast<int>(std::clamp(shape_control + lfo_shape_record(k).mod[0], 0.0f, 1.0f) * 18.0f), 0, 16);
    if (shape == kShapeChaos) chaos_generator[generator][k].computed = false;
    const float* frame = tables.lfo_shape_bank[k][shape];

    Voice& v = voice_engine.voices[voice];
    Generator_Unit& unit = v.lfo(k);
    const bool traces = Trace_Enabled(voice, true);

    for (int s = 0; s < 3; ++s)
    {
        const int code = Sanitize_Destination(tables.lfo_send_destination[k][s]);
        if (code == 0) continue;
        chaos_generator[voice][k].index = 0;
        Internal_Parameter* target = Destination_Target(voice, code);
        if (target == nullptr) continue;
        Destination_Activate(*target, code, n);
        // The loops below write mod[i] for each sample, so a destination without per-sample
        // storage is passed over.
        if (target->stride != 1) continue;

        // Amount at sample i: a + i x da, -0.5..0.5 around the neutral send.
        const Internal_Parameter& send = v.lfo_send[3 * k + s];
        float a = send.smoothed - 0.5f;
        float da = send.step;
        if (send.modulated)
        {
            a += send.mod[0];
            // A modulated send replaces the knob's step with the average slope across the chunk;
            // stride 0 reads mod[0] twice and gives a slope of 0.
            da = (send.mod[(n - 1) * send.stride] - send.mod[0]) / static_cast<float>(n);
        }

        // Rate: note-tied buckets 0..10 (4 x RATE cycles of the note), bars from 11 on.
        const int rate = std::min(
            43, static_cast<int>(std::clamp(host_mirror.control_value[15 + k] + lfo_rate_record(k).mod[0], 0.0f, 1.0f) *
                                 44.0f));
        double speeder = voice_engine.Speeder_Value();
        double factor = Voice_Engine::kLfoRate[std::max(0, rate)];
        if (rate < 11)
        {
            // Note-tied rates ignore the speeder, except buckets 5 and 10.
            if (rate != 5 && rate != 10) speeder = 0.0;
            // Dividing by the pitch ratio shortens the period as glide or bend raises the note; a
            // bend of 0.5 is neutral and the full range is 36 semitones either way.
            factor /= voice_engine.Semitone_Ratio(v.glide_offset + (voice_engine.Bend_Value() - 0.5) * 72.0);
        }
        // The cubic curve is gentle at first: a speeder of 0.5 divides the factor by 5, and 1
        // divides it by 33.
        factor /= 32.0 * speeder * speeder * speeder + 1.0;
        double period;
        if (rate < 11)
        {
            // The period is in samples: 48,000 Hz, a 440 Hz note and a factor of 1 give about 436.
            period = block_state.sample_rate / tables.note_frequency[v.note & 127] * 4.0 * factor;
            unit.base_increment = static_cast<float>(v.osc1().base_increment / (4.0 * factor));
        }
        else
        {
            // One bar in samples times the factor: 120 beats per minute at 48,000 Hz with a
            // signature ratio of 1 gives 96,000.
            period = factor * (60.0 / block_state.host_tempo) * block_state.sample_rate *
                     block_state.time_signature_ratio * 4.0;
            if (period > 5.0) unit.base_increment = static_cast<float>(1.0 / period);
        }
        // Below 2,000 samples per cycle, with the option on, pitch gets a ratio per sample instead
        // of a line across the chunk.
        lfo_per_sample[k] = period < 2000.0 && settings.options[kOptTrueLfo].on;
        lfo_per_sample_any = lfo_per_sample[k];
        lfo_trace_period[k] = std::max(5000.0, period);

        // Positions in frame entries.
        double x0 = (shape_control < kPhaseShiftShapes ? unit.phase.value + preset_store.lfo_phase_shift[k]
                                                       : unit.phase.value) *
                    static_cast<double>(kFrameSize);
        // The phase plus its shift can pass the end of the frame, so one turn is taken off.
        if (x0 >= kFrameSize) x0 -= kFrameSize;
        const double dx = static_cast<double>(unit.base_increment) * kFrameSize;
        // The unwrapped end is kept because the hold for destination 26 must see that the chunk
        // reaches the frame's end.
        const double x1 = x0 + dx * static_cast<double>(n);
        const double x1_wrapped = x1 >= kFrameSize ? x1 - kFrameSize : x1;
        auto u = [&](double x) { return frame_at(frame, x) + offset_u; };
        auto amount = [&](long i) { return a + static_cast<float>(i) * da; };

        float* mod = target->mod;
        float last_noise = 0.0f;
        float last_chaos = 0.0f;
        if (!Is_Pitch_Destination(code))
        {
            if (shape == kShapeNoise)
                for (long i = 0; i < n; ++i)
                {
                    last_noise = random_unit(voice_engine.random_generator);
                    mod[i] += (last_noise - 1.0f + offset_u) * amount(i);
                }
            else if (shape == kShapeChaos)
                for (long i = 0; i < n; ++i)
                {
                    last_chaos = Get_Chaos(generator, k, period);
                    mod[i] += (last_chaos + offset_u) * amount(i);
                }
            else if (code == 26 && x1 >= 1021.0)
            {
                // The frame position must not wrap to frame 0 inside the chunk: it holds at the
                // end, or, for a note that starts here, restarts at 0 and fills from entry 0.
                constexpr double kEnd = 1023.999;
                double x = x0;
                // A start at or beyond the chunk's end becomes n, and then no entry is written.
                const long start = std::clamp(static_cast<long>(v.start_offset), 0L, n);
                if (v.start_offset <= 0)
                    for (long i = 0; i < n; ++i, x += dx)
                        mod[i] += (frame_at(frame, std::min(x, kEnd), true) + offset_u) * amount(i);
                else
                    for (long i = 0; i < n; ++i, x += dx)
                    {
                        if (x >= kEnd) x = 0.0;
                        if (i >= start) mod[i - start] += (frame_at(frame, x, true) + offset_u) * amount(i - start);
                    }
            }
            else
                for (long i = 0; i < n; ++i)
                    mod[i] += u(x0 + static_cast<double>(i) * dx) * amount(i);
        }
        else
        {
            // Holds the last pitch offset in units of 72 semitones; it is kept for the display
            // because mod itself contains ratios.
            float last_term;
            if (shape == kShapeNoise)
            {
                for (long i = 0; i < n; ++i)
                {
                    last_noise = random_unit(voice_engine.random_generator);
                    last_term = (last_noise - 1.0f + offset_u) * a;
                    // The limits are six octaves down and up (2 to the power 6 is 64), applied to
                    // the product so that stacked sends stay bounded.
                    mod[i] = std::clamp(mod[i] * voice_engine.Semitone_Ratio(last_term * 72.0), 1.0f / 64.0f, 64.0f);
                }
                last_term = (last_noise - 1.0f + offset_u) * a;
            }
            else if (shape == kShapeChaos)
            {
                last_term = 0.0f;
                for (long i = 0; i < n; ++i)
                {
                    last_chaos = Get_Chaos(generator, k, period);
                    last_term = (last_chaos + offset_u) * amount(i);
                    mod[i] = std::clamp(mod[i] * voice_engine.Semitone_Ratio(last_term * 72.0), 1.0f / 64.0f, 64.0f);
                }
            }
            else if (lfo_per_sample[k])
            {
                // Audio-rate LFO: one ratio per sample from the fine table (72 semitones per unit).
                for (long i = 0; i < n; ++i)
                {
                    const float w = std::clamp(u(x0 + static_cast<double>(i) * dx) * amount(i), -5760.0f, 5760.0f);
                    const double at = std::clamp(static_cast<double>(w) * 10000.0 + 15000.0 - 1.365, 0.0,
                                                 static_cast<double>(Engine_Tables::kFinePitchCount - 1));
                    // Stopping at the second-last entry keeps j + 1 inside the table; at the very
                    // top t becomes 1 and the last entry is read in full.
                    const int j = std::min(static_cast<int>(at), Engine_Tables::kFinePitchCount - 2);
                    const float t = static_cast<float>(at - j);
                    mod[i] *= (1.0f - t) * tables.fine_pitch_table[j] + t * tables.fine_pitch_table[j + 1];
                }
                last_term = u(x1_wrapped) * amount(n);
            }
            else
            {
                // Two ratios, at the chunk's start and just past its end, are joined by a straight
                // line. From 1.0 to 1.5 over 64 samples, each sample adds about 0.0078.
                const float r0 = voice_engine.Semitone_Ratio(u(x0) * a * 72.0);
                const float r1 = voice_engine.Semitone_Ratio(u(x1_wrapped) * amount(n) * 72.0);
                const float slope = (r1 - r0) / static_cast<float>(n);
                for (long i = 0; i < n; ++i)
                    mod[i] *= r0 + static_cast<float>(i) * slope;
                last_term = u(x1_wrapped) * amount(n);
            }
            target->display_sum += last_term;
        }

        // The editor's live NOISE and CHAOS frames follow the shown LFO (first voice of the chunk).
        if (k == command_core.shown_lfo && voice_engine.first_voice_pending)
        {
            const int here = static_cast<int>(static_cast<int64_t>(std::floor(x0)) & (kFrameSize - 1));
            if (shape == kShapeNoise) tables.lfo_shape_bank[k][kShapeNoise][here] = last_noise - 1.0f;
            if (shape == kShapeChaos && !chaos_generator[generator][k].computed)
            {
                float* display = tables.lfo_shape_bank[k][kShapeChaos];
                // The distance is circular: from entry 1,020 to entry 5 it is 9. The loop fills
                // the entries between two chunks with a line, and a span of 0 is handled apart
                // since it would divide by zero.
                const int span = (here - chaos_drawn_index) & (kFrameSize - 1);
                if (span == 0) display[here] = last_chaos;
                for (int j = 1; j <= span; ++j)
                    display[(chaos_drawn_index + j) & (kFrameSize - 1)] =
                        chaos_drawn_value + (last_chaos - chaos_drawn_value) * static_cast<float>(j) / static_cast<float>(span);
                chaos_drawn_index = here;
                chaos_drawn_value = last_chaos;
            }
        }
        // Set after the editor block, which draws only while the flag is still clear.
        if (shape == kShapeChaos) chaos_generator[generator][k].computed = true;

        // Display value and the destination's own actions.
        float display = Is_Pitch_Destination(code) ? std::clamp(target->value + target->display_sum, 0.0f, 1.0f)
                                                   : std::clamp(mod[0] + target->value, 0.0f, 1.0f);
        // At a note start the entry at the start offset is added to value, so this destination
        // keeps one reading. It relies on restart_pending still being set.
        if (code == 27 && v.restart_pending)
        {
            const float entry = mod[std::clamp(static_cast<long>(v.start_offset), 0L, n - 1)];
            target->value += entry;
            display = entry;
        }
        if (code == 1)
        {
            lfo_speeder_modulation = mod[n >= 2 ? n - 2 : 0];
            lfo_speeder_written = true;
        }
        if (code == 26 || code == 27)
        {
            // The display for 27 is an unclamped entry and can be negative; -0.25 is published as
            // 0.75.
            voice_engine.frame_publish_flag = false;
            if (voice == voice_engine.shown_voice)
                command_core.frame_position_modulation = display < 0.0f ? display - std::floor(display) : display;
        }
        if (code == 29)
        {
            voice_engine.oscillator_view_dirty = true;
            // A send knob at 0.5 is neutral, so it triggers no redraw.
            if (voice == voice_engine.shown_voice && host_mirror.knob_value[3 * k + s] != 0.5f)
            {
                view_effect_parameter = display;
                command_core.shown_frame = -1;
                command_core.redraw_oscillator(false);
            }
        }
        if (code >= 31 && code <= 34) voice_engine.mod_pen_active = true;
        // Codes 46..72 form three blocks of nine: 56 becomes envelope 1, item 1.
        if (code >= 46 && code <= 72) Envelope_Rate_Update((code - 46) / 9, (code - 46) % 9);
        // The trace advances by the chunk's share of 1,024 points per period; 64 samples of a
        // 5,000-sample period give about 13.
        if (traces)
            Trace_Write(Modulation::destination_info[code].trace_slot, display,
                        static_cast<float>(static_cast<double>(n) / lfo_trace_period[k] * 1024.0));
    }
}
