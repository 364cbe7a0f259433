/*
 * Renders OSC 1 for one voice and one chunk by reading single-cycle frames from the shared frame
 * set. A phase in 0..1 picks the place in the cycle, the frame position picks the frame, and level
 * and pan turn the sample into the two voice buffers. Process_OSCs calls it before OSC 2 and OSC
 * 3, because the raw signal left in osc1_out can modulate them. When nothing moves, a short loop
 * uses gains worked out once; otherwise each sample reads its parameters anew and then steps ramp
 * group 2.
 */
#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/modulation/modulation.h"
#include "engine/options/option_settings.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "formats/options_table.h"
#include "engine/param_reads.h"

#include <cmath>

namespace
{
using namespace param_reads;

// Frame position 0..1 (wrapped) to frame index and fraction over n frames.
inline void frame_coordinate(float u, int n, float& c, int& i, float& ff)
{
    if (u < 0.0f || u >= 1.0f) u -= std::floor(u);
    if (!(u >= 0.0f && u < 1.0f)) u = 0.0f; // not a number, or rounding up to 1
    // With n = 5, u = 0.3 gives c = 1.2: frame 1 with a fraction of 0.2. A single frame always
    // gives c = 0.
    c = u * static_cast<float>(n - 1);
    i = static_cast<int>(c);
    if (i > n - 1) i = n - 1;
    if (i < 0) i = 0;
    ff = c - static_cast<float>(i);
}

// Linear read of one 1,024-sample frame at cycle position j + fr; the cycle wraps in the frame.
inline float read_frame(const float* frame, int j, float fr)
{
    // The mask needs a power-of-two frame size. At j = 1023 the second point is sample 0, and j =
    // 1024 reads sample 0 too.
    return (1.0f - fr) * frame[j & (kFrameSize - 1)] + fr * frame[(j + 1) & (kFrameSize - 1)];
}
} // namespace

// s0 is the sample where the voice starts in this chunk. A gate of 0 mutes the voice buffers only,
// for an OSC 1 that runs just as a modulator.
void Voice_Engine::Process_OSC1_Frames(int voice, long count, long s0, float gate, bool shown)
{
    Voice& v = voices[voice];
    Generator_Unit& unit = v.osc1();

    // The voice follows the engine's current frame set.
    unit.frames = tables.frame_buffer;
    int available = tables.frame_count;
    // A capacity of 0 sets no limit. The count ends up at 1 or more, so n - 1 is never negative
    // below.
    if (tables.frame_capacity > 0 && available > tables.frame_capacity) available = tables.frame_capacity;
    unit.frame_count = available < 1 ? 1 : available;
    unit.highest_frame = static_cast<float>(unit.frame_count - 1);
    const int n = unit.frame_count;
    const float* frames = unit.frames;

    // Only osc1_out is cleared here; Process_OSCs has already zeroed the voice buffers before s0.
    for (long t = 0; t < s0; ++t)
        osc1_out[t] = 0.0f;
    if (frames == nullptr)
    {
        for (long t = s0; t < count; ++t)
            osc1_out[t] = voice_left[t] = voice_right[t] = 0.0f;
        return;
    }

    Internal_Parameter& pitch = unit.pitch;
    Internal_Parameter& position = unit.frame_position;
    Internal_Parameter& level = unit.level;
    Internal_Parameter& pan = unit.pan;
    Internal_Parameter& amount = unit.effect_parameter;
    const float base = unit.base_increment;
    const bool between = settings.options[kOptInterpolateFrames].on;
    int type = block_state.osc1_frame_effect_selector;
    if (type < 0 || type > 8) type = 0;

    double phase = unit.phase.value;
    if (!(phase >= 0.0 && phase < 1.0)) phase = phase == phase ? phase - std::floor(phase) : 0.0;

    float c = 0.0f;
    int frame = 0;
    float ff = 0.0f;

    // The frame position has no slew of its own: its value carries the (already slewed) frame start,
    // or 0 while the start moves and reaches it through the table. Both paths read the value.
    const bool positionMoves = (position.modulated && position.stride != 0) || position.step != 0.0f;
    // An amount of exactly 1 means no effect, so this path can leave the effect code out.
    const bool constant = !moves(level) && !moves(pan) && !positionMoves && !moves(amount) && !moves(pitch) &&
                          amount.value + amount.mod[0] == 1.0f;
    if (constant)
    {
        const float L = (level.smoothed + level.mod[0]) * gate;
        const float gain = L > 0.0f ? L : 0.0f;
        float left, right;
        pan_gains(pan.value + 2.0f * pan.mod[0], left, right);
        left *= gain;
        right *= gain;
        frame_coordinate(position.value + position.mod[0], n, c, frame, ff);
        const float* A = frames + static_cast<size_t>(frame) * kFrameSize;
        // The last frame has no successor, so it blends with itself instead of reading past the
        // set.
        const float* B = frame >= n - 1 ? A : A + kFrameSize;
        const double increment = static_cast<double>(base) * pitch.ramp2_value;
        for (long t = s0; t < count; ++t)
        {
            const double x = phase * 1024.0;
            const int j = static_cast<int>(x);
            const float fr = static_cast<float>(x - j);
            float s = read_frame(A, j, fr);
            if (between) s = (1.0f - ff) * s + ff * read_frame(B, j, fr);
            // Stored before level, pan and gate, so a muted or quiet OSC 1 still modulates at full
            // strength.
            osc1_out[t] = s;
            voice_left[t] = left * s;
            voice_right[t] = right * s;
            phase += increment;
            if (phase >= 1.0 || phase < 0.0) phase -= std::floor(phase);
        }
        // Nothing is evaluated per sample, but a record of the group may still be on its way (the
        // pitch ratio's slew toward this chunk's start ratio): step it, so that it arrives.
        const Modulation::Ramp_Group& group = modulation.ramp_groups[2];
        // Starts at s0 because Process_OSCs has already stepped this group for the samples before
        // it.
        if (group.ramp_count > 0 || group.modulation_count > 0)
            for (long t = s0; t < count; ++t)
                modulation.Interpolate_Once(2);
    }
    else
    {
        for (long t = s0; t < count; ++t)
        {
            const float L = (level.smoothed + mod_at(level, t)) * gate;
            frame_coordinate(position.value + mod_at(position, t), n, c, frame, ff);
            const float* A = frames + static_cast<size_t>(frame) * kFrameSize;
            const float* B = frame >= n - 1 ? A : A + kFrameSize;

            const float e = amount.smoothed + mod_at(amount, t);
            float played = static_cast<float>(phase);
            if (e < 1.0f)
            {
                // Types 1 to 5 bend the reading position; 6 to 8 shape the sample after the read.
                // The running phase stays unbent, so the pitch holds.
                if (type >= 1 && type <= 5)
                {
                    played = RV_Process_Effect_Phase_no_verif(played, e, voice);
                    if (!(played >= 0.0f)) played = 0.0f;
                    if (played > 1.0f) played = 0.0f;
                }
                effect_display[voice] = e;
            }

            const float x = played * 1024.0f;
            const int j = static_cast<int>(x);
            const float fr = x - static_cast<float>(j);
            float s = read_frame(A, j, fr);
            if (between) s = (1.0f - ff) * s + ff * read_frame(B, j, fr);

            if (e < 1.0f && type >= 6)
            {
                const float a = e > 0.0f ? e : 0.0f;
                // Steps per unit of amplitude: 1.1 at a = 0, nearing 16.1 as a approaches 1. For
                // type 6, a = 0.5 gives q = 8.6, and s = 0.5 becomes 6 / 8.6 - 0.25, about 0.448.
                const float q = 15.0f * a + 1.1f;
                if (type == 6)
                    s = std::trunc((s + 0.25f) * q) / q - 0.25f;
                else if (type == 7)
                {
                    // The output stays put until the input has moved by 1 / q, about 0.116 at a =
                    // 0.5. The held value outlives the chunk.
                    if (std::fabs(s - command_core.held_sample) >= 1.0f / q) command_core.held_sample = s;
                    s = command_core.held_sample;
                }
                else
                {
                    // Blends toward a square of the same sign: s = 0.5 with a = 0.25 gives 0.875.
                    // Zero stays zero.
                    const float sign = s > 0.0f ? 1.0f : (s < 0.0f ? -1.0f : 0.0f);
                    s = sign * (1.0f - a) + a * s;
                }
            }

            osc1_out[t] = s;
            float left, right;
            pan_gains(pan.value + 2.0f * mod_at(pan, t), left, right);
            const float gain = L > 0.0f ? L : 0.0f;
            voice_left[t] = left * gain * s;
            voice_right[t] = right * gain * s;

            phase += static_cast<double>(base) * pitch.ramp2_output * mod_at(pitch, t);
            // Stepped after the reads above, the pitch ratio included, so sample t uses the values
            // from before the step.
            modulation.Interpolate_Once(2);
            if (phase >= 1.0 || phase < 0.0) phase -= std::floor(phase);
            if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;
        }
    }

    osc1_display_frame = frame;
    osc1_display_coordinate = c;
    osc1_display_voice = voice;
    if (shown)
    {
        play_position = c;
        if (!frame_publish_flag)
            command_core.shown_frame_pointer = const_cast<float*>(frames) + static_cast<size_t>(frame) * kFrameSize;
    }
    // Narrowing to float can round a phase just under 1 up to 1; the wrap at the start of the next
    // call takes it back to 0.
    unit.phase.value = static_cast<float>(phase);
}
