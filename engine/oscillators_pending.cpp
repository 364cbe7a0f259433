#include "engine/Gyrex_FX_ZS2.h"

#include <algorithm>
#include <cmath>

// Stand-in for the per-voice smoothing step of the audio road: steps every record of one ramp
// group by one sample. The audio road's own definition replaces this file.
void Gyrex_FX_ZS2::Interpolate_Once(int group)
{
    if (group < 0 || group >= kRampGroupCount) return;
    Ramp_Group& g = ramp_groups[group];
    for (int32_t i = 0; i < g.modulation_count; ++i)
    {
        Internal_Parameter* r = g.modulation_list[i];
        if (r->auto_advance && r->modulated) ++r->read_index;
    }
    for (int32_t i = 0; i < g.ramp_count; ++i)
    {
        Internal_Parameter* r = g.ramp_list[i];
        if (r->ramp2_active)
        {
            if (r->ramp2_step != 0.0f) r->ramp2_value += r->ramp2_step;
            const float d2 = r->ramp2_value - r->ramp2_output;
            if (std::fabs(d2) < r->ramp2_slew)
                r->ramp2_output = r->ramp2_value;
            else
                r->ramp2_output += d2 > 0.0f ? r->ramp2_slew : -r->ramp2_slew;
        }
        if (r->step != 0.0f) r->value += r->step;
        r->value = std::clamp(r->value, 0.0f, 1.0f);
        const float d = r->value - r->smoothed;
        if (std::fabs(d) < r->slew)
            r->smoothed = r->value;
        else
            r->smoothed = std::clamp(d > 0.0f ? r->smoothed + r->slew : r->smoothed - r->slew, 0.0f, 1.0f);
        if (r->output != nullptr) *r->output = r->smoothed;
    }
}
