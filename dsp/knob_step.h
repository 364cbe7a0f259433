#pragma once

#include <cmath>

// The step 0..last a type knob (0..1) selects: steps of equal width but the last, which is half as
// wide and holds knob 1. NaN and values below 0 select step 0, values above 1 the last.
inline int knob_step(float knob, int last)
{
    if (std::isnan(knob)) return 0;
    const double k = knob * (last + 0.5);
    if (k <= 0.0) return 0;
    if (k >= last) return last;
    return static_cast<int>(k);
}
