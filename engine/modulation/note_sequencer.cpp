/*
 * Plays step patterns as notes, transposed by the held key, for each LFO whose shape control lies
 * in the sequencer range. Note_Sequencer_Schedule looks for a step boundary inside the coming
 * chunk and stores a pending note-off and note-on with their sample offsets;
 * Note_Sequencer_Dispatch passes them to the voice engine and clears them, -1 meaning nothing to
 * send. Note_Sequencer_Clock_Advance has to follow the scheduling of a chunk, because the schedule
 * takes seq_position as the chunk's start.
 */
#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Step-length factors (sixteenths) of the rate buckets 6..39; the other buckets play sixteenths.
// The thirds keep the decimals the rate texts were made with.
constexpr double kSequencerFactor[34] = {1.3333333333333333,
                                         1.6666666666666667,
                                         1.8333333333333333,
                                         2.0,
                                         2.0,
                                         0.0078125,
                                         0.010416666666640624,
                                         0.01171875,
                                         0.015625,
                                         0.02083333333328125,
                                         0.0234375,
                                         0.03125,
                                         0.0416666666665625,
                                         0.046875,
                                         0.0625,
                                         0.083333333333125,
                                         0.09375,
                                         0.125,
                                         0.16666666666625,
                                         0.1875,
                                         0.25,
                                         0.3333333333325,
                                         0.375,
                                         0.5,
                                         0.666666666665,
                                         0.75,
                                         1.0,
                                         2.0,
                                         3.0,
                                         4.0,
                                         5.0,
                                         6.0,
                                         7.0,
                                         8.0};

constexpr int kNoteOn = 144;
constexpr int kNoteOff = 128;

bool is_sequencer_shape(float shape_control)
{
    // Truncation makes this true from 17/18 upward: 0.95 gives 17.1, cut to 17, while 0.94 gives
    // 16.92, cut to 16.
    return static_cast<int>(18.0f * shape_control) > 16;
}
} // namespace

int64_t Modulation::Note_Sequencer_Step_Length(int lfo)
{
    // Only entry 0 of the rate modulation is used, so one step length holds for the whole chunk.
    // Clamping the sum keeps the bucket within 0..44.
    const float v = std::clamp(host_mirror.control_value[15 + lfo] + lfo_rate_record(lfo).mod[0], 0.0f, 1.0f);
    const int bucket = static_cast<int>(v * 44.0f);
    const double factor = (bucket >= 6 && bucket <= 39) ? kSequencerFactor[bucket - 6] : 1.0;
    // A sixteenth is a quarter of a beat: 6,000 samples at 120 BPM and 48,000 Hz. A control at 0.5
    // gives bucket 22 and factor 0.09375, so 562.5 samples, returned as 562. A tempo of zero gives
    // infinity, which the range test rejects; written in negated form, that test rejects NaN as
    // well.
    const double length = 60.0 / block_state.host_tempo * block_state.sample_rate * 0.25 * factor;
    // A length that is not a finite number of samples plays nothing.
    if (!(length >= -9.0e18 && length <= 9.0e18)) return -1;
    return static_cast<int64_t>(length);
}

void Modulation::Note_Sequencer_Step(long count)
{
    Note_Sequencer_Schedule(count);
    Note_Sequencer_Dispatch();
}

void Modulation::Note_Sequencer_Schedule(long count)
{
    const int64_t n = count;
    for (int k = 0; k < Engine_Tables::kLfoCount; ++k)
    {
        if (!is_sequencer_shape(host_mirror.control_value[10 + k])) continue;
        const int64_t length = Note_Sequencer_Step_Length(k);
        // Steps shorter than one sample (absurd tempos) are skipped: no modulo by zero.
        if (length < 1) continue;

        const int key = std::clamp(sequence_key[k], 0, Engine_Tables::kSequenceCount - 1);
        const int p = std::clamp(preset_store.seq_key_pattern[k][key], 0, Engine_Tables::kSequenceCount - 1);
        const int64_t position = seq_position[k];
        // Adding one length lets a clock just below zero lead up to the first step: position -50
        // with length 6,000 gives 5,950.
        const int64_t r = (position + length) % length; // sign of the dividend
        // A boundary is due once at most n samples remain: with length 6,000 and n 100, r must
        // reach 5,900. Without a held key the step index stays where it is.
        if (r < length - n || held_note < 0) continue;

        const int s = std::clamp(seq_step[k], 0, Engine_Tables::kLfoStepCount - 1);
        const int8_t step_note = tables.seq_note[k][p][s];
        if (step_note >= 0) // a value with the top bit set is a rest
        {
            // Held key 60, step note 7 and octave 1 give 60 + 7 + 12 = 79.
            const int note = std::clamp(held_note + step_note + tables.seq_octave[k][p][s] * 12, 0, 127);
            seq_pending_on[k] = note;
            // Must be read before seq_current_note is overwritten. Rests skip this block, so the
            // previous note gets its note-off only when the next sounding step starts.
            seq_pending_off[k] = seq_current_note[k];
            seq_current_note[k] = note;
            const int64_t phase = position % length;
            // Samples from the chunk's start to the boundary: position 5,950 of 6,000 leaves 50,
            // and position -50 has phase -50, which also gives 50.
            const int64_t offset = phase > 0 ? length - phase : -phase;
            seq_on_offset[k] = offset;
            seq_off_offset[k] = offset;
            seq_pending_glide[k] = tables.seq_flag[k][p][s];
            seq_pending_velocity[k] = tables.seq_velocity[k][p][s];
        }
        if (k == command_core.shown_lfo) shown_step = s;
        // Rests advance the pattern too. With 16 steps, step 15 wraps to 0; a pattern length of 0
        // or 1 keeps repeating step 0.
        seq_step[k] = (s + 1 >= tables.seq_pattern_length[k][p]) ? 0 : s + 1;
    }
}

void Modulation::Note_Sequencer_Dispatch()
{
    for (int k = 0; k < Engine_Tables::kLfoCount; ++k)
    {
        // The note-off goes first because both events carry the same offset: when a pattern
        // repeats a pitch, the opposite order would send the release after the new note.
        if (seq_pending_off[k] != -1)
        {
            voice_engine.processMIDI_Notes(seq_pending_off[k], kNoteOff, 0, static_cast<long>(seq_off_offset[k]), 0);
            seq_pending_off[k] = -1;
        }
        if (seq_pending_on[k] != -1)
        {
            voice_engine.processMIDI_Notes(seq_pending_on[k], kNoteOn, seq_pending_velocity[k],
                                           static_cast<long>(seq_on_offset[k]), seq_pending_glide[k]);
            seq_pending_on[k] = -1;
        }
    }
}

void Modulation::Note_Sequencer_Clock_Advance(long count)
{
    const bool rescale = block_state.previous_tempo != block_state.host_tempo && block_state.host_tempo > 0.0;
    for (int k = 0; k < Engine_Tables::kLfoCount; ++k)
    {
        // Keeps the clock at the same fraction of its step: going from 120 to 60 BPM turns 3,000
        // of 6,000 samples into 6,000 of 12,000. previous_tempo is only read here, so it must be
        // brought up to date between calls or the same ratio is applied again.
        if (rescale)
            seq_position[k] = static_cast<int64_t>(static_cast<double>(seq_position[k]) * block_state.previous_tempo /
                                                   block_state.host_tempo);
        seq_position[k] += count;
    }
}

int Modulation::Get_Sequencer_Step(int lfo) const
{
    // Only the shown LFO's step is kept.
    return lfo == command_core.shown_lfo && held_note >= 0 ? shown_step : -1;
}
