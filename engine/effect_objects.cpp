#include "engine/Gyrex_FX_ZS2.h"

#include "dsp/FilterInt.h"
#include "dsp/cwaveguide.h"
#include "dsp/distortion.h"
#include "dsp/flanger.h"
#include "dsp/Phaser.h"
#include "dsp/reverb.h"

#include <cmath>

namespace
{
// The effect objects' own rate; the host's rate reaches them through their arguments.
constexpr double kEffectRate = 44100.0;

// A knob value as a creation argument: 0..1, a value that is not a number counts as `fallback`.
double knob_argument(float value, double fallback)
{
    if (std::isnan(value)) return fallback;
    return value < 0.0f ? 0.0 : (value > 1.0f ? 1.0 : static_cast<double>(value));
}
} // namespace

// Created once, before any audio runs, so that rendering never allocates for them.
void Gyrex_FX_ZS2::Create_Effect_Objects()
{
    flanger_left = new flanger();
    flanger_right = new flanger();

    // "Reverb Color" and "Reverb Size" (default 0.5 each) shape the two reverbs; the right one
    // starts a little darker and one size step larger.
    const double colour = knob_argument(knob_value[71], 0.5);
    const double size = knob_argument(knob_value[70], 0.5);
    reverb_left = new reverb(kEffectRate, colour * 0.5 + 0.47, size * 20.0 + 2.0);
    reverb_right = new reverb(kEffectRate, colour * 0.5 + 0.47 - 0.08, size * 20.0 + 3.0);

    delay_left = new cwaveguide(kEffectRate);
    delay_right = new cwaveguide(kEffectRate);

    // Sweep ranges in Hz; the channels differ slightly for width.
    phaser_left = new Phaser(350.0f, 3550.0f, static_cast<float>(kEffectRate));
    phaser_right = new Phaser(340.0f, 3500.0f, static_cast<float>(kEffectRate));

    // Cabinet sections designed at 5,000 Hz until the cabinet options say otherwise.
    tube_left = new distortion(kEffectRate);
    tube_right = new distortion(kEffectRate);

    // Two filters per voice (left, right), in their note-start state; the first Set computes.
    for (Voice& voice : voices)
    {
        voice.filter_left = new FilterInt();
        voice.filter_right = new FilterInt();
    }
}

void Gyrex_FX_ZS2::Free_Effect_Objects()
{
    delete flanger_left;
    delete flanger_right;
    delete reverb_left;
    delete reverb_right;
    delete delay_left;
    delete delay_right;
    delete phaser_left;
    delete phaser_right;
    delete tube_left;
    delete tube_right;
    flanger_left = flanger_right = nullptr;
    reverb_left = reverb_right = nullptr;
    delay_left = delay_right = nullptr;
    phaser_left = phaser_right = nullptr;
    tube_left = tube_right = nullptr;
    for (Voice& voice : voices)
    {
        delete voice.filter_left;
        delete voice.filter_right;
        voice.filter_left = voice.filter_right = nullptr;
    }
}
