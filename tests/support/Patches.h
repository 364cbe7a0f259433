#pragma once

// The two reference sounds of the robustness suites and the benchmarks, set on the engine's
// fields as a loaded preset leaves them. Header-only: the benchmarks include it too.
//   light: OSC 1 alone through the amplifier, every effect off;
//   heavy: all three oscillators with a coupling, a modulated filter, the five LFOs and three
//          envelopes on their sends, and the tube, chorus, delay and reverb on.

#include "engine/Gyrex_FX_ZS2.h"

namespace zendra_test
{
namespace patch_detail
{
inline void set_knob(Gyrex_FX_ZS2& e, int knob, float v)
{
    e.host_mirror.knob_value[knob] = e.host_mirror.knob_previous[knob] = v;
}
inline void set_control(Gyrex_FX_ZS2& e, int control, float v)
{
    e.host_mirror.control_value[control] = e.host_mirror.control_previous[control] = v;
}
} // namespace patch_detail

// Allocation options both sounds share: up to 16 voices, no unison, plain portamento.
inline void patch_common(Gyrex_FX_ZS2& e)
{
    using namespace patch_detail;
    e.settings.options[28].int_value = 16; // maximum polyphony
    e.settings.options[209].int_value = 0; // unison off
    for (int id : {38, 39, 40})
        e.settings.options[id].int_value = 350; // envelope minimum times
    e.settings.options[227].int_value = 50;
    e.settings.options[216].on = true;
    set_knob(e, 74, 0.5f); // pitch bend centred
    // Envelope A, first send, at full amount on the amplifier; a sustained shape.
    e.tables.envelope_send_destination[0][0] = 73;
    set_knob(e, 15, 1.0f);
    set_knob(e, 38, 0.05f); // attack
    set_knob(e, 39, 0.0f);  // hold
    set_knob(e, 40, 0.3f);  // decay
    set_knob(e, 41, 0.8f);  // sustain
    set_knob(e, 42, 0.2f);  // release
    set_knob(e, Effects_Chain::kMasterLevelKnob, 0.5f);
}

inline void patch_light(Gyrex_FX_ZS2& e)
{
    using namespace patch_detail;
    patch_common(e);
    set_control(e, 24, 1.0f); // OSC 1 on
    set_control(e, 33, 0.0f); // OSC 2 off
    set_control(e, 37, 0.0f); // OSC 3 off
    set_knob(e, 25, 0.8f);    // OSC 1 level
    set_control(e, 36, 0.0f); // no coupling
    set_control(e, 40, 0.0f); // no filter
    for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                  Effects_Chain::kReverbSwitch})
        set_control(e, c, 0.0f);
}

inline void patch_heavy(Gyrex_FX_ZS2& e)
{
    using namespace patch_detail;
    patch_common(e);
    for (int c : {24, 33, 37})
        set_control(e, c, 1.0f); // OSC 1..3 on
    set_knob(e, 25, 0.7f);
    set_knob(e, 31, 0.7f);
    set_knob(e, 34, 0.7f);

    // A coupling (sync model 1 of 0..8), half mixed in, and the filter.
    set_control(e, 36, 1.0f);
    set_control(e, 40, 1.0f);
    set_knob(e, 56, 0.125f);
    set_knob(e, 57, 0.5f);
    set_knob(e, 58, 0.6f); // cutoff
    set_knob(e, 59, 0.5f); // resonance
    // Envelope B on the cutoff, envelope C on OSC 1's frame start; the five LFOs on OSC 1's pitch
    // and pan, the cutoff, the OSC 2/3 mix and the multi-effect position. Sends are bipolar
    // around 0.5.
    e.tables.envelope_send_destination[1][0] = 75;
    e.tables.envelope_send_destination[2][0] = 27;
    set_knob(e, 18, 0.8f);
    set_knob(e, 21, 0.7f);
    const int lfo_targets[5] = {23, 25, 75, 45, 80};
    for (int k = 0; k < 5; ++k)
    {
        e.tables.lfo_send_destination[k][0] = lfo_targets[k];
        set_knob(e, 3 * k, k == 0 ? 0.52f : 0.7f);
        set_control(e, 15 + k, 0.3f + 0.05f * static_cast<float>(k)); // rates
    }
    // The effect sections: tube, user chorus, user delay, reverb; dry/wet towards wet.
    for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                  Effects_Chain::kReverbSwitch})
        set_control(e, c, 1.0f);
    const float knobs[][2] = {{60, 0.5f}, {61, 0.6f}, {62, 1.0f}, {63, 0.3f}, {64, 0.5f}, {65, 0.7f}, {66, 1.0f},
                              {67, 0.5f}, {68, 0.5f}, {69, 0.5f}, {70, 0.7f}, {71, 0.5f}, {72, 0.5f}};
    for (const auto& k : knobs)
        set_knob(e, static_cast<int>(k[0]), k[1]);
}
} // namespace zendra_test
