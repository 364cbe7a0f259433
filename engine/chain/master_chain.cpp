/*
 * Runs the summed voices through the output stages in a fixed order: preamp and tube,
 * multi-effect, delay, reverb, then the dry/wet and level mix. Each stage rewrites the samples the
 * next one reads, and a stage whose switch is not 1 is passed over. The mix stores the chunk's
 * peaks, from which the output meters are updated, so the meter update belongs after the chain.
 * The remaining methods empty the effects' memories, and the reset after a load also renews the
 * reverb size.
 */
#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/options/option_settings.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"
#include "formats/options_table.h"

#include "dsp/cwaveguide.h"
#include "dsp/distortion.h"
#include "dsp/flanger.h"
#include "dsp/Phaser.h"
#include "dsp/reverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The master chain works in place on the chunk's two output channels; the only other memory it
// touches is the two 128-float dry buffers. Left runs before right at every stage.

Effects_Chain::Chain_Control Effects_Chain::Chain_Get(Chain_Parameter p) const
{
    const Internal_Parameter& r = modulation.destination_record[kChainCode[p]];
    Chain_Control c;
    c.value = r.value;
    c.mod = r.mod;
    // Sample i reads mod[i * stride], as in Chain_Mix_Wet, so stride 0 holds mod[0] for the whole
    // chunk and stride 1 walks one entry per sample.
    c.step = static_cast<long>(r.stride);
    return c;
}

// True when the dry/wet or master level can change within the chunk: one of them has a modulation
// stride, or ramp group 10, which Chain_Mix_Step advances, has ramps. False lets Master_Chain use
// one constant pair of values.
bool Effects_Chain::Chain_Mix_Ramps() const
{
    return modulation.destination_record[kChainCode[kChainDryWet]].stride != 0 ||
           modulation.destination_record[kChainCode[kChainMasterLevel]].stride != 0 ||
           modulation.ramp_groups[10].ramp_count > 0;
}

// Only the modulation is indexed by i; the smoothed part is whatever the ramps have reached, so
// calls go sample by sample with Chain_Mix_Step between them.
float Effects_Chain::Chain_Mix_Wet(long i) const
{
    const Internal_Parameter& r = modulation.destination_record[kChainCode[kChainDryWet]];
    return r.smoothed + r.mod[i * r.stride];
}

float Effects_Chain::Chain_Mix_Level(long i) const
{
    const Internal_Parameter& r = modulation.destination_record[kChainCode[kChainMasterLevel]];
    return r.smoothed + r.mod[i * r.stride];
}

void Effects_Chain::Chain_Mix_Step()
{
    modulation.Interpolate_Once(10);
}

// Falls back to 120 when the host gives a zero, negative, infinite or NaN tempo, because the delay
// period divides by the result.
double Effects_Chain::Chain_Tempo() const
{
    const double bpm = block_state.host_tempo;
    return std::isfinite(bpm) && bpm > 0.0 ? bpm : 120.0;
}

int Effects_Chain::Chain_Option(int slot) const
{
    return settings.options[slot].bounded_int_value();
}

void Effects_Chain::Master_Chain(float** out, long offset, long count)
{
    const long n = std::clamp(count, 0L, static_cast<long>(kChunkSize));
    // An empty chunk must leave here, before the tube meter reads sample 0; the meter and the
    // stored peaks keep their values.
    if (n == 0) return;
    float* const left = out[0] + offset;
    float* const right = out[1] + offset;
    // Per-chunk decays are written for 44,100 Hz and scaled by 44,100 / rate.
    const double rateFactor = block_state.inverse_sample_rate_ratio;

    // The tube meter looks at the summed voices before the preamp.
    const float pre = (right[0] + left[0]) * 2.5f;

    const Chain_Control tubeLevel = Chain_Get(kChainTubeLevel);
    if (host_mirror.control_value[kTubeSwitch] == 1.0f)
    {
        // "PREAMP LEVEL" 50 is unity gain, 100 doubles the tube's input.
        const float preamp = static_cast<float>(Chain_Option(kOptPreampLevel)) * 0.02f;
        if (preamp != 1.0f)
        {
            for (long i = 0; i < n; ++i)
            {
                left[i] *= preamp;
                right[i] *= preamp;
            }
        }
        const float cabinetMix = static_cast<float>(Chain_Option(kOptLowHighCabinetMix)) * 0.01f;
        const double lowHz = Chain_Option(kOptLowCabinetFrequency);
        const double highHz = Chain_Option(kOptHighCabinetFrequency);
        tube_left->filter(left, tubeLevel.value, tubeLevel.mod, tubeLevel.step, n, cabinetMix, lowHz, highHz);
        tube_right->filter(right, tubeLevel.value, tubeLevel.mod, tubeLevel.step, n, cabinetMix, lowHz, highHz);
    }

    // The dry copy is taken after the tube and before later stages overwrite the channels, so even
    // a fully dry mix keeps the preamp and tube sound.
    std::memcpy(dry_left, left, static_cast<size_t>(n) * sizeof(float));
    std::memcpy(dry_right, right, static_cast<size_t>(n) * sizeof(float));

    // Only the chunk's first sample is measured, before and after the tube. With 0.1 in both
    // channels before, pre is 0.5; with 0.2 in both after, (0.5 + 0.4) x 0.5 = 0.45, and a tube
    // level of 0.5 gives 0.225.
    const float m = std::min(1.0f, std::fabs((pre + dry_right[0] + dry_left[0]) * 0.5f)) * tubeLevel.value;
    // Rises are taken at once and falls are linear: 128 samples at 44,100 Hz take off 2.34375e-5 x
    // 128 = 0.003. Scaling by count and rate keeps the fall per second steady.
    if (m > tube_meter)
        tube_meter = m;
    else
        tube_meter = std::max(0.0f, static_cast<float>(tube_meter - 2.34375e-5 * static_cast<double>(n) * rateFactor));

    if (tube_meter_request)
    {
        tube_meter_request = false;
        poster.post_value(cmd::TubeAnimation, 0, tube_meter, tables.zone_on[kTubeZone]);
    }
    if (frame_view_refresh_request)
    {
        frame_view_refresh_request = false;
        poster.post_code(cmd::FrameBackground);
    }

    if (host_mirror.control_value[kMultiEffectSwitch] == 1.0f)
    {
        multi_effect_user_options user;
        user.phaser_separation = Chain_Option(kOptUserPhaserSeparation);
        user.flanger_separation = Chain_Option(kOptUserFlangerSeparation);
        user.chorus_separation = Chain_Option(kOptUserChorusSeparation);
        user.chorus_invert = settings.options[kOptUserChorusPhaseInvert].on;
        const multi_effect_settings s = multi_effect_settings_for(
            multi_effect_type_index(host_mirror.knob_value[kMultiEffectTypeKnob]), block_state.sample_rate, user);

        const Chain_Control position = Chain_Get(kChainMultiEffectPosition);
        const Chain_Control feedback = Chain_Get(kChainMultiEffectFeedback);
        const Chain_Control level = Chain_Get(kChainMultiEffectLevel);
        // The stereo offset is split evenly around the position: position 0.5 with offset 0.2 puts
        // the left channel at 0.4 and the right at 0.6.
        const float half = s.stereo_offset * 0.5f;
        if (s.kind == multi_effect_kind::phaser)
        {
            phaser_left->filter(left, position.value - half, position.mod, position.step, feedback.value, feedback.mod,
                                feedback.step, level.value, level.mod, level.step, n);
            phaser_right->filter(right, position.value + half, position.mod, position.step, feedback.value,
                                 feedback.mod, feedback.step, level.value, level.mod, level.step, n);
        }
        else
        {
            flanger_left->filter(left, position.value - half, position.mod, position.step, feedback.value, feedback.mod,
                                 feedback.step, level.value, level.mod, level.step, s.depth, s.polarity, n);
            flanger_right->filter(right, position.value + half, position.mod, position.step, feedback.value,
                                  feedback.mod, feedback.step, level.value, level.mod, level.step, s.depth, s.polarity,
                                  n);
        }
    }

    if (host_mirror.control_value[kDelaySwitch] == 1.0f)
    {
        delay_user_options user;
        user.filter_frequency = Chain_Option(kOptUserDelayFilterFrequency);
        user.filter_type = Chain_Option(kOptUserDelayFilterType);
        user.pre_distortion = Chain_Option(kOptUserDelayPreDistortion);
        user.post_gain_attenuation = Chain_Option(kOptUserDelayPostGainAttenuation);
        user.left_shift = Chain_Option(kOptUserDelayLeftShift);
        user.right_shift = Chain_Option(kOptUserDelayRightShift);
        const delay_type_settings s =
            delay_type_settings_for(delay_type_index(host_mirror.knob_value[kDelayTypeKnob]), user);
        const float smoothSpeed = delay_smooth_speed(Chain_Option(kOptUserDelayTimeSmooth));
        // Time 1.0 stands for four beats at the host's tempo, in samples at the host's rate.
        const double period = 60.0 / Chain_Tempo() * block_state.sample_rate * 4.0;

        // At 120 BPM and 48,000 Hz the period is 60 / 120 x 48,000 x 4 = 96,000 samples, so a time
        // of 0.25 is one beat, 24,000 samples.
        const Chain_Control time = Chain_Get(kChainDelayTime);
        const Chain_Control feedback = Chain_Get(kChainDelayFeedback);
        const Chain_Control level = Chain_Get(kChainDelayLevel);
        delay_restart_left = false;
        delay_restart_right = false;
        delay_left->filter(left, time.value + s.leftShift * 0.5f, time.mod, time.step, feedback.value, feedback.mod,
                           feedback.step, level.value, level.mod, level.step, s.preDistortion, s.postGain,
                           s.filterFrequency, s.filterType, smoothSpeed, period, &delay_restart_left, n);
        delay_right->filter(right, time.value + s.rightShift * 0.5f, time.mod, time.step, feedback.value, feedback.mod,
                            feedback.step, level.value, level.mod, level.step, s.preDistortion, s.postGain,
                            s.filterFrequency, s.filterType, smoothSpeed, period, &delay_restart_right, n);
    }

    if (host_mirror.control_value[kReverbSwitch] == 1.0f)
    {
        // "Reverb Size" is read as it stands; a change crossfades the diffusers to their new lengths.
        const float sizeKnob = host_mirror.knob_value[kReverbSizeKnob];
        // NaN never equals itself, so without the second test a NaN knob would count as changed
        // and restart the crossfade on every chunk.
        if (sizeKnob != reverb_size_knob && !(std::isnan(sizeKnob) && std::isnan(reverb_size_knob)))
        {
            reverb_size_knob = sizeKnob;
            reverb_left->set_size(Reverb_Size_For(sizeKnob, 0), false);
            reverb_right->set_size(Reverb_Size_For(sizeKnob, 1), false);
        }
        // The colour knob and its modulation map as at creation: value x 0.5 + 0.47, the right
        // channel 0.08 darker.
        const Chain_Control level = Chain_Get(kChainReverbLevel);
        const Chain_Control colour = Chain_Get(kChainReverbColour);
        // Colour modulation is taken once per chunk, from the first entry, while the level is
        // passed with its stride. The factor 0.5 matches the knob's own scale: a modulation of 0.2
        // shifts the colour by 0.1.
        const float colourOffset = colour.mod[0] * 0.5f;
        reverb_left->filter(left, level.value, level.mod, level.step, Reverb_Colour_For(colour.value, 0), colourOffset,
                            n);
        reverb_right->filter(right, level.value, level.mod, level.step, Reverb_Colour_For(colour.value, 1),
                             colourOffset, n);
    }

    // Final mix: wet (after multi-effect, delay and reverb) against dry (after the tube), then
    // the master level (0.5 is unity) and the unison compensation.
    float compensation = 1.0f;
    const int unison = Chain_Option(kOptUnison);
    if (unison > 0 && settings.options[kOptUnisonLevelCompensation].on)
        compensation = 1.0f / static_cast<float>(unison + 1);

    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    if (!Chain_Mix_Ramps())
    {
        const float w = host_mirror.knob_value[kDryWetKnob];
        const float g = host_mirror.knob_value[kMasterLevelKnob] * 2.0f * compensation;
        for (long i = 0; i < n; ++i)
        {
            // With w = 0.25, a wet sample of 0.8 and a dry one of 0.4 give 0.2 + 0.3 = 0.5 before
            // the gain.
            left[i] = (left[i] * w + dry_left[i] * (1.0f - w)) * g;
            right[i] = (right[i] * w + dry_right[i] * (1.0f - w)) * g;
            // Peaks are measured after the gain, so the meters follow what leaves the chain. A NaN
            // sample compares as false in std::max and leaves the peak as it was.
            peakLeft = std::max(peakLeft, std::fabs(left[i]));
            peakRight = std::max(peakRight, std::fabs(right[i]));
        }
    }
    else
    {
        for (long i = 0; i < n; ++i)
        {
            const float w = Chain_Mix_Wet(i);
            const float g = Chain_Mix_Level(i) * 2.0f * compensation;
            left[i] = (left[i] * w + dry_left[i] * (1.0f - w)) * g;
            right[i] = (right[i] * w + dry_right[i] * (1.0f - w)) * g;
            peakLeft = std::max(peakLeft, std::fabs(left[i]));
            peakRight = std::max(peakRight, std::fabs(right[i]));
            // The ramps advance once per sample, after both channels have used the same w and g;
            // stepping earlier would skip the ramps' current value.
            Chain_Mix_Step();
        }
    }
    chunk_peak_left = peakLeft;
    chunk_peak_right = peakRight;
}

namespace
{
// Jumps up to a higher peak and otherwise falls by a fixed step: a meter at 0.5 with peak 0.2 and
// fall 0.01 goes to 0.49. A peak of 1.3 is shown as 1.
float follow_peak(float meter, float peak, float fall)
{
    if (peak > meter)
        meter = peak;
    else
        meter -= fall;
    if (meter < 0.0001f) meter = 0.0f;
    return std::min(meter, 1.0f);
}
} // namespace

// Uses the peaks stored by the last Master_Chain call, not the buffers. For 128 samples at 44,100
// Hz the fall is 8e-5 x 128 = 0.01024, so a full meter needs about 98 silent chunks to reach zero.
void Effects_Chain::Output_Peak_Meters(float** /*out*/, long /*offset*/, long count)
{
    const float fall = static_cast<float>(8e-5 * static_cast<double>(count) * block_state.inverse_sample_rate_ratio);
    voice_engine.output_meter_left = follow_peak(voice_engine.output_meter_left, chunk_peak_left, fall);
    voice_engine.output_meter_right = follow_peak(voice_engine.output_meter_right, chunk_peak_right, fall);
}

void Effects_Chain::Clear_Reverb_Buffers()
{
    reverb_left->Clear_Buffers();
    reverb_right->Clear_Buffers();
}

void Effects_Chain::Clear_Delay_Lines()
{
    delay_left->Clear_Buffers();
    delay_right->Clear_Buffers();
}

void Effects_Chain::Clear_Multi_Effect_Lines()
{
    flanger_left->Clear_Buffers();
    flanger_right->Clear_Buffers();
    phaser_left->Clear_Buffers();
    phaser_right->Clear_Buffers();
}

// Empties the effects whether or not their switches are on. Storing the size knob here also keeps
// the next Master_Chain call from seeing a change and starting a crossfade.
void Effects_Chain::Reset_Effects_After_Load()
{
    Clear_Delay_Lines();
    Clear_Reverb_Buffers();
    // The loaded "Reverb Size" applies at once: the diffusers are empty, nothing to crossfade.
    reverb_size_knob = host_mirror.knob_value[kReverbSizeKnob];
    reverb_left->set_size(Reverb_Size_For(reverb_size_knob, 0), true);
    reverb_right->set_size(Reverb_Size_For(reverb_size_knob, 1), true);
    flanger_left->Clear_Buffers();
    flanger_right->Clear_Buffers();
    phaser_left->Clear_Buffers();
    phaser_right->Clear_Buffers();
    tube_left->Clear_Buffers();
    tube_right->Clear_Buffers();
}
