#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/host/host_mirror.h"
#include "engine/voices/voice_engine.h"

#include "dsp/FilterInt.h"
#include "dsp/cwaveguide.h"
#include "dsp/distortion.h"
#include "dsp/flanger.h"
#include "dsp/Phaser.h"
#include "dsp/reverb.h"

#include <cmath>

namespace
{
// A knob value as a creation argument: 0..1, a value that is not a number counts as `fallback`.
double knob_argument(float value, double fallback)
{
    if (std::isnan(value)) return fallback;
    return value < 0.0f ? 0.0 : (value > 1.0f ? 1.0 : static_cast<double>(value));
}
} // namespace

double Effects_Chain::Reverb_Size_For(float knob, int channel)
{
    return knob_argument(knob, 0.5) * 20.0 + 2.0 + channel;
}

float Effects_Chain::Reverb_Colour_For(float value, int channel)
{
    return value * 0.5f + 0.47f - 0.08f * static_cast<float>(channel);
}

// Created once, before any audio runs, so that rendering never allocates for them; created for
// the engine's rate and resized for a new one by Prepare_Effects_For_Rate.
void Effects_Chain::Create_Effect_Objects()
{
    const double rate = block_state.sample_rate;
    const float rateF = static_cast<float>(rate);
    flanger_left = new flanger(rateF);
    flanger_right = new flanger(rateF);

    // "Reverb Color" and "Reverb Size" (default 0.5 each) shape the two reverbs; the right one
    // is a little darker and one size step larger.
    const float colour = static_cast<float>(knob_argument(host_mirror.knob_value[71], 0.5));
    reverb_left = new reverb(rate, Reverb_Colour_For(colour, 0), Reverb_Size_For(host_mirror.knob_value[70], 0));
    reverb_right = new reverb(rate, Reverb_Colour_For(colour, 1), Reverb_Size_For(host_mirror.knob_value[70], 1));
    reverb_size_knob = host_mirror.knob_value[70];

    delay_left = new cwaveguide(rate);
    delay_right = new cwaveguide(rate);

    // Sweep ranges in Hz; the channels differ slightly for width.
    phaser_left = new Phaser(350.0f, 3550.0f, rateF);
    phaser_right = new Phaser(340.0f, 3500.0f, rateF);

    // Cabinet sections designed at 5,000 Hz until the cabinet options say otherwise.
    tube_left = new distortion(rate);
    tube_right = new distortion(rate);

    // Two filters per voice (left, right), in their note-start state; the first Set computes.
    for (Voice& voice : voice_engine.voices)
    {
        voice.filter_left = new FilterInt();
        voice.filter_right = new FilterInt();
    }
}

void Effects_Chain::Prepare_Effects_For_Rate()
{
    if (tube_left == nullptr) return; // not created yet: Create_Effect_Objects reads the rate
    const double rate = block_state.sample_rate;
    const float rateF = static_cast<float>(rate);
    tube_left->set_rate(rate);
    tube_right->set_rate(rate);
    phaser_left->set_rate(rateF);
    phaser_right->set_rate(rateF);
    flanger_left->set_rate(rateF);
    flanger_right->set_rate(rateF);
    delay_left->set_rate(rate);
    delay_right->set_rate(rate);
    reverb_left->set_rate(rate);
    reverb_right->set_rate(rate);
}

void Effects_Chain::Free_Effect_Objects()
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
    for (Voice& voice : voice_engine.voices)
    {
        delete voice.filter_left;
        delete voice.filter_right;
        voice.filter_left = voice.filter_right = nullptr;
    }
}
