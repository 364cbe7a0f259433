#pragma once

#include <cmath>

// A frame sample read from a file (a preset's frames, a movie). Every frame the program makes lies
// in -1..1 or just beyond it (imports are normalised to -1..1; a single cycle resampled to a frame
// overshoots it by a little), so a file's samples are kept as they are up to four times that and
// bounded there; one that is not a number becomes 0. A file is outside input: a damaged or hostile
// one can never make the output run away.
constexpr float kFrameSampleLimit = 4.0f;

inline float settle_frame_sample(float value)
{
    if (!std::isfinite(value)) return 0.0f;
    return value > kFrameSampleLimit ? kFrameSampleLimit : value < -kFrameSampleLimit ? -kFrameSampleLimit : value;
}
