#pragma once

// Reads of a sound parameter inside one chunk, shared by the oscillator renderers and the note
// pitch code, and the panel codes of the three oscillators' fine and coarse tune.

#include "engine/Voice.h"

namespace param_reads
{
// Fine tune of OSC 1..3: the panel control (0..1) and the destination record it modulates.
constexpr int kFineControl[3] = {25, 34, 38};
constexpr int kFineRecord[3] = {24, 37, 42};
// Coarse tune knobs of OSC 1..3 (0..1 spans -36..+36 semitones).
constexpr int kCoarseKnob[3] = {26, 32, 35};

// A record "moves" in a chunk when it is modulated per sample, ramps, or is still slewing.
inline bool moves(const Internal_Parameter& p)
{
    return (p.modulated && p.stride != 0) || p.step != 0.0f || p.smoothed != p.value;
}

inline bool per_sample(const Internal_Parameter& p)
{
    return p.modulated && p.stride != 0;
}

// The modulation at sample t of the chunk; a record with stride 0 holds one value for all.
inline float mod_at(const Internal_Parameter& p, long t)
{
    return p.mod[t * p.stride];
}

// Left and right gains of a pan value: centre 0.5 gives 1 on both sides.
inline void pan_gains(float p, float& left, float& right)
{
    if (p <= 0.5f)
    {
        left = 1.0f;
        right = 2.0f * (p > 0.0f ? p : 0.0f);
    }
    else
    {
        left = 2.0f * (1.0f - (p < 1.0f ? p : 1.0f));
        right = 1.0f;
    }
}
} // namespace param_reads
